#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// Asks for the physical length of a new scale bar and, on a calibrated
// page, for its unit.
class KvScaleBarDlg : public QDialog
{
    Q_OBJECT

public:
    // unit: the eLengthUnit selected at start (used only with units).
    KvScaleBarDlg(bool withUnits, int unit, QWidget* parent = nullptr);

    // The entered length; 0 when it is not a finite single-precision number.
    float length() const;
    // The chosen eLengthUnit; 0 (pixels) without the unit combo.
    int unitIndex() const;

    // The page's resolution (pixels per metre, 0 none) that turns the
    // length into pixels; a bar that would be longer than an image can be
    // is refused on OK.
    void setResolution(double resolution) { m_resolution = resolution; }
    // The entered length in image pixels.
    double pixelLength() const;

    // The length of a text as the edit reads it (full-width digits allowed).
    static float parseLength(const QString& text);

    QLineEdit* lengthEdit() const { return m_lengthEdit; }
    QComboBox* unitCombo() const { return m_unitCombo; }

public slots:
    void onAccept();

private:
    bool m_withUnits = false;
    double m_resolution = 0.0;
    QLineEdit* m_lengthEdit = nullptr;
    QComboBox* m_unitCombo = nullptr;
};
