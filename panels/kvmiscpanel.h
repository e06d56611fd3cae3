/*
 * Declares a panel that keeps no copy of the sharpness and denoise values: the sliders hold them,
 * and the labels follow.
 */
#pragma once

#include "panels/kvpanel.h"

class QLabel;
class QPushButton;
class QSlider;

// Sharpening and denoise in the camera, with a defaults button.
class KvMiscPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvMiscPanel(QWidget* owner);

    void enableSharpness(bool on);
    void enableDenoise(bool on);
    void setSharpness(int value, int min, int max);
    void setDenoise(int value, int min, int max);

    // These accessors return null until createContent has run.
    QSlider* sharpnessSlider() const { return m_sharpSlider; }
    QSlider* denoiseSlider() const { return m_denoiseSlider; }
    QLabel* sharpnessValue() const { return m_sharpValue; }
    QLabel* denoiseValue() const { return m_denoiseValue; }
    QPushButton* defaultsButton() const { return m_defaults; }

signals:
    void valueSharpnessChanged(int value);
    void valueDenoiseChanged(int value);
    // Carries no values and moves no slider; the receiver has to set the default values through
    // the setters.
    void clickedMiscDefault();

public slots:
    // Calling one of these slots directly emits its signal and rewrites its label, but leaves the
    // slider where it is.
    void onValueSharpnessChanged(int value);
    void onValueDenoiseChanged(int value);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QLabel* m_sharpCaption = nullptr;
    QSlider* m_sharpSlider = nullptr;
    QLabel* m_sharpValue = nullptr;
    QLabel* m_denoiseCaption = nullptr;
    QSlider* m_denoiseSlider = nullptr;
    QLabel* m_denoiseValue = nullptr;
    QPushButton* m_defaults = nullptr;
    // Handed to the navigation bar; the base class itself is constructed with a null parent.
    QWidget* m_owner = nullptr;
};
