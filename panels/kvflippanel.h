#pragma once

#include "panels/kvpanel.h"

class QCheckBox;

// Horizontal and vertical flips of the camera's picture.
class KvFlipPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvFlipPanel(QWidget* owner);

    void enableHFlip(bool on);
    void enableVFlip(bool on);
    // Set the boxes from the camera; user clicks alone are reported.
    void setHFlip(bool on);
    void setVFlip(bool on);

    QCheckBox* hFlipBox() const { return m_h; }
    QCheckBox* vFlipBox() const { return m_v; }

signals:
    void clickedHFlip(bool checked);
    void clickedVFlip(bool checked);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QCheckBox* m_h = nullptr;
    QCheckBox* m_v = nullptr;
    QWidget* m_owner = nullptr;
};
