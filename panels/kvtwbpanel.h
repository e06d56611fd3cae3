/*
 * Declares a white-balance panel that overrides the temperature, tint and button operations of
 * KvWBPanel and inherits its empty or fixed answers for the rest, so isAutoWB() stays false here.
 * The widgets are created in createContent(), and slider changes pass through the private slots to
 * the inherited signals.
 */
#pragma once

#include "panels/kvwbpanel.h"

class QLabel;
class QPushButton;
class QSlider;

// White balance as colour temperature and tint, with a one-push button.
class KvTWBPanel : public KvWBPanel
{
    Q_OBJECT

public:
    explicit KvTWBPanel(QWidget* owner);

    void enableTemp(bool on) override;
    void enableTint(bool on) override;
    void enableWBButton(bool on) override;
    void setTemp(int value, int min, int max) override;
    void setTint(int value, int min, int max) override;
    int temp() const override;
    int tint() const override;
    void showTempValue(int value) override;
    void showTintValue(int value) override;

    // The accessors lend the panel's own widgets and return null until createContent() has made
    // them.
    QPushButton* wbButton() const { return m_wb; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QSlider* tempSlider() const { return m_tempSlider; }
    QSlider* tintSlider() const { return m_tintSlider; }
    QLabel* tempValue() const { return m_tempValue; }
    QLabel* tintValue() const { return m_tintValue; }

protected:
    void createContent() override;

private slots:
    void onValueChangedWBTemp(int value);
    void onValueChangedWBTint(int value);

private:
    QPushButton* m_defaults = nullptr;
    QPushButton* m_wb = nullptr;
    QLabel* m_tempCaption = nullptr;
    QSlider* m_tempSlider = nullptr;
    QLabel* m_tempValue = nullptr;
    QLabel* m_tintCaption = nullptr;
    QSlider* m_tintSlider = nullptr;
    QLabel* m_tintValue = nullptr;
    QLabel* m_comment = nullptr;
};
