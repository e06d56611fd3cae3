#pragma once

#include <QDialog>
#include <QList>

#include "base/calibration.h"

class QComboBox;
class QLineEdit;

// Edits one calibration of the settings page's list: its name, resolution
// and unit. Refuses an empty name, a resolution that is not a positive
// number a microscope can have, and a name another calibration has.
class KvCalibEditDlg : public QDialog
{
    Q_OBJECT

public:
    KvCalibEditDlg(const Calibration& calibration, const QList<Calibration>& list, QWidget* parent = nullptr);

    // What the dialog holds (read after acceptance).
    Calibration calibration() const;
    QComboBox* magnificationCombo() const { return m_magnifyCombo; }
    QLineEdit* resolutionEdit() const { return m_resolutionEdit; }
    QComboBox* unitCombo() const { return m_unitCombo; }

    // The typed resolution, or -1 when it is not a number.
    static double parseResolution(const QString& text);

public slots:
    void onAccept();

private:
    QString m_oldName;
    QStringList m_names;
    QComboBox* m_magnifyCombo = nullptr;
    QLineEdit* m_resolutionEdit = nullptr;
    QComboBox* m_unitCombo = nullptr;
};
