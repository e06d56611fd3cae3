#pragma once

#include <QObject>

class KvExpPanel;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

// The controls both exposure panels share (auto-exposure box, exposure-time
// slider with its clickable time text, gain slider, defaults button) and the
// rules between them; each panel adds its own and lays them out.
class KvExpControls : public QObject
{
    Q_OBJECT

public:
    explicit KvExpControls(KvExpPanel* panel);

    // The flat, right-aligned button that shows the exposure time and opens
    // its dialog. The style draws its own frame, so that the button looks
    // the same, only greyed, when it is disabled.
    static QPushButton* newTimeButton();

    QCheckBox* autoExp = nullptr;
    QLabel* timeCaption = nullptr;
    QSlider* timeSlider = nullptr;
    QPushButton* timeButton = nullptr;
    QLabel* gainCaption = nullptr;
    QSlider* gainSlider = nullptr;
    QLabel* gainValue = nullptr;
    QPushButton* defaults = nullptr;

    // Slider value, press and release connections, in the panels' order.
    void connectTimeAndGain();
    void connectTimeButton();
    void addTimeAndGainRows(QGridLayout* grid);

    void enableExpTime(bool on, bool editable);
    void enableExpGain(bool on);
    void setExpTimeSlider(int position, int min, int max);

signals:
    // Emitted with the gain slider's value after every change, for the
    // panel's value label and its signal to the camera.
    void gainMoved(int value);

private:
    void onTimeMoved(int position);

    KvExpPanel* m_panel = nullptr;
};
