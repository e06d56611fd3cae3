#pragma once

#include "camera/cameratypes.h"
#include "panels/kvpanel.h"

class QRadioButton;

// The frequency of the light source, which steps the exposure time: an
// eLightFrequency code (-1 none checked).
class KvPowerPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvPowerPanel(QWidget* owner);

    // Sets the radio of code; a radio newly checked reports its code and step.
    void setLightFrequency(eLightFrequency code, bool checked);

    QRadioButton* ac50Radio() const { return m_ac50; }
    QRadioButton* ac60Radio() const { return m_ac60; }
    QRadioButton* dcRadio() const { return m_dc; }

signals:
    void clickedLightFrequency(int code, bool checked);
    // The exposure-time step in milliseconds.
    void expTimeStepChanged(float step);

public slots:
    void onClickedLightFrequency(bool checked = false);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QRadioButton* m_ac50 = nullptr;
    QRadioButton* m_ac60 = nullptr;
    QRadioButton* m_dc = nullptr;
    QWidget* m_owner = nullptr;
};
