/*
 * Declares the panel for five colour controls, whose widgets sit in arrays indexed by one enum.
 * Slider moves reach the private slots, which emit the matching value signal and refresh the
 * label, while the public setters carry values and ranges the other way.
 */
#pragma once

#include "panels/kvpanel.h"

class QLabel;
class QPushButton;
class QSlider;

// Hue, saturation, brightness, contrast and gamma of the camera's output.
class KvColorPanel : public KvPanel
{
    Q_OBJECT

public:
    // The enumerators are array indices, so they must run from 0 without gaps and RowCount must
    // stay last. A new row also needs an entry at the same place in the row table and in the
    // handler array.
    enum Row { Hue = 0, Saturation, Brightness, Contrast, Gamma, RowCount };

    explicit KvColorPanel(QWidget* owner);

    void enableHue(bool on);
    void enableSaturation(bool on);
    void enableBrightness(bool on);
    void enableContrast(bool on);
    void enableGamma(bool on);
    void setHue(int value, int min, int max);
    void setSaturation(int value, int min, int max);
    void setBrightness(int value, int min, int max);
    void setContrast(int value, int min, int max);
    void setGamma(int value, int min, int max);

    // No bounds check: RowCount itself is not a valid argument.
    QSlider* slider(Row row) const { return m_slider[row]; }
    QLabel* valueLabel(Row row) const { return m_value[row]; }
    QPushButton* defaultsButton() const { return m_defaults; }

signals:
    // Press and release are shared by the five sliders and do not tell which one was touched.
    void sliderPressed();
    void sliderReleased();
    void clickedColorDft(bool checked);
    void valueHueChanged(int value);
    void valueSatChanged(int value);
    void valueBriChanged(int value);
    void valueConChanged(int value);
    void valueGamChanged(int value);

protected:
    void createNavBar() override;
    void createContent() override;

private slots:
    void onValueChangedHue(int value);
    void onValueChangedSat(int value);
    void onValueChangedBri(int value);
    void onValueChangedContrast(int value);
    void onValueChangedGamma(int value);

private:
    QPushButton* m_defaults = nullptr;
    QSlider* m_slider[RowCount] = {};
    QLabel* m_value[RowCount] = {};
    QWidget* m_owner = nullptr;
};
