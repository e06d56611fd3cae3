#pragma once

#include <QDialog>

class KvSavePanel;
class QCheckBox;
class QRadioButton;
class QSpinBox;

// Asks for the parameters of a time lapse: how its images are named (its own
// save panel), every frame or one frame per interval, and an optional number
// of images. Made once by the main window and kept between runs; the camera
// reads its values through the main window while a series runs.
class KvAutoCaptureDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KvAutoCaptureDlg(QWidget* parent = nullptr);

    // Seconds between images; 0 means every frame.
    int interval() const;
    // Images of one series; 0 means no limit.
    int count() const;
    KvSavePanel* savePanel() const { return m_savePanel; }

    // The controls, for the tests.
    QRadioButton* everyFrameButton() const { return m_everyFrame; }
    QRadioButton* intervalButton() const { return m_intervalButton; }
    QSpinBox* intervalBox() const { return m_intervalBox; }
    QCheckBox* countCheck() const { return m_countCheck; }
    QSpinBox* countBox() const { return m_countBox; }

private:
    KvSavePanel* m_savePanel = nullptr;
    QRadioButton* m_everyFrame = nullptr;
    QRadioButton* m_intervalButton = nullptr;
    QSpinBox* m_intervalBox = nullptr;
    QCheckBox* m_countCheck = nullptr;
    QSpinBox* m_countBox = nullptr;
};
