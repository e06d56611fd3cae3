#pragma once

#include "panels/kvpanel.h"

class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// Sensor cooling: cooler on or off, the target in whole degrees Celsius with
// an apply button, and the fan level.
class KvTecPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvTecPanel(QWidget* owner);

    void enableTec(bool on);
    void enableFan(bool on);
    void setTecState(bool on);
    // In tenths of a degree, as the camera's record holds it.
    void setTecTemp(int value, int min, int max);
    void setFanLevel(int value, int min, int max);

    QPushButton* applyButton() const { return m_apply; }
    QRadioButton* onRadio() const { return m_on; }
    QRadioButton* offRadio() const { return m_off; }
    QSpinBox* targetSpin() const { return m_target; }
    QSlider* fanSlider() const { return m_fan; }

signals:
    void fanSpeedLevelChanged(int level);
    void tecTempChanged(int degrees);
    void tecStatusChanged(bool on, int degrees = 0);

public slots:
    void onTecStatusChanged();
    void onTecTempChanged();
    void onFanSpeedLevelChanged(int level);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QPushButton* m_apply = nullptr;
    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    QSpinBox* m_target = nullptr;
    QSlider* m_fan = nullptr;
    QWidget* m_owner = nullptr;
};
