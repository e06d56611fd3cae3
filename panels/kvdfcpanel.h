#pragma once

#include "panels/kvpanel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Dark-field correction: capture a dark frame from a number of frames, then
// switch the correction on or off. The container runs the capture.
class KvDfcPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvDfcPanel(QWidget* owner);

    int frameCount() const;
    void setCaptureText(const QString& text);
    void setStatusText(const QString& text);
    void enableDfc(bool on);
    void setDfcState(bool on);
    // The progress text of a running capture ("3 / 10").
    static QString progressText(int step, int total);

    QPushButton* captureButton() const { return m_capture; }
    QCheckBox* enableBox() const { return m_enable; }
    QSpinBox* frameSpin() const { return m_frames; }
    QLabel* statusLabel() const { return m_status; }

signals:
    void clickedDfcCapture();
    void dfcStatusChanged(bool on);

public slots:
    void onClickedDfcCapture(bool checked = false);
    void onStatusChanged(int state);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QPushButton* m_capture = nullptr;
    QCheckBox* m_enable = nullptr;
    QSpinBox* m_frames = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_owner = nullptr;
};
