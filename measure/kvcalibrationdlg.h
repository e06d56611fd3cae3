#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "base/calibration.h"
#include "measure/lengthunit.h"

class QComboBox;
class QLineEdit;
class QPushButton;

Q_DECLARE_METATYPE(Calibration)

// The new-calibration dialog: modeless while the user lays the calibration
// line over a distance of known length; reports the new calibration.
class KvCalibrationDlg : public QDialog
{
    Q_OBJECT

public:
    KvCalibrationDlg(const QList<Calibration>& list, bool withApply, QWidget* parent = nullptr);

    double resolution() const { return m_resolution; }
    double pixelLength() const { return m_pixelLength; }
    QComboBox* magnificationCombo() const { return m_magnifyCombo; }
    QComboBox* unitCombo() const { return m_unitCombo; }
    QLineEdit* actualLengthEdit() const { return m_actualEdit; }
    QLineEdit* pixelLengthEdit() const { return m_pixelEdit; }
    QLineEdit* resolutionEdit() const { return m_resEdit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* applyButton() const { return m_apply; }

    // Starts the unit combo at a length unit (1 nm to 6 inch, as the tool
    // bar numbers them); pixels or any other number keep the combo as it is.
    void setUnit(int unit);

    // Metre factor of a unit of the six-entry unit list (index = unit - 1).
    static double metreFactor(int comboIndex);
    // The length unit of an entry of that list, and the entry of a unit.
    static eLengthUnit unitAt(int comboIndex);
    static int indexOfUnit(eLengthUnit unit);

signals:
    void calibrationComplete(Calibration calibration = Calibration());
    void calibrationApply(double resolution);

public slots:
    void onLengthChanged(double length);
    void onOk(bool check = false);
    void onFinished(int result);
    void onApply();
    void onActualLengthEditTextChanged(QString text);
    void onCurUnitIndexChanged(int index);
    void onMagnificationEditChanged(QString text);

private:
    void computeResolution();
    // Says so and is true when the resolution (other than 0, none) lies
    // outside what a microscope can have.
    bool refuseOutOfRange();
    void updateOk(const QString& magnification);

    QString m_magnification;
    QString m_actualText;
    double m_resolution = 0.0;
    double m_pixelLength = 0.0;
    QStringList m_names;
    QComboBox* m_magnifyCombo = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QLineEdit* m_actualEdit = nullptr;
    QLineEdit* m_pixelEdit = nullptr;
    QLineEdit* m_resEdit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
};
