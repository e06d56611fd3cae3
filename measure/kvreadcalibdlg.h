#pragma once

#include <QDialog>
#include <QList>

#include "base/calibration.h"

class QComboBox;
class QLineEdit;

// Sets the current page's resolution, picked from the calibrations or typed.
class KvReadCalibDlg : public QDialog
{
    Q_OBJECT

public:
    // The combo's first entry: the page's own resolution, typed; the
    // calibrations follow it.
    static constexpr int kCustomEntry = 0;

    KvReadCalibDlg(const QList<Calibration>& list, double resolution, QWidget* parent = nullptr);

    // The resolution of the chosen entry (valid after acceptance).
    double resolution() const;
    QComboBox* combo() const { return m_combo; }
    QLineEdit* resolutionEdit() const { return m_edit; }

public slots:
    void onMagnificationIndexChanged(int index);
    void onAccept();

private:
    QList<double> m_resolutions;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_edit = nullptr;
};
