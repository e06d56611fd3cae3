/*
 * Declares a panel with one slider, whose level and range are set from outside and whose changes
 * go out as a signal.
 */
#pragma once

#include "panels/kvpanel.h"

class QSlider;

// The camera's frame-speed level, from low to high.
class KvFramePanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvFramePanel(QWidget* owner);

    void setFrameSpeed(int value, int min, int max);
    QSlider* slider() const { return m_slider; }

signals:
    void valueFrameSpeedChanged(int value);

public slots:
    void onValueChangedFrameSpeedLevel(int value);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    // Null until createContent runs; setFrameSpeed relies on it.
    QSlider* m_slider = nullptr;
    QWidget* m_owner = nullptr;
};
