#pragma once

#include "panels/kvpanel.h"

class KvExpControls;

// The exposure panel family: automatic exposure, its target, the exposure
// time (as slider positions; the container maps them to times) and the
// analogue gain. The container drives whichever panel is shown through these
// operations and connects the family's signals to the camera and to itself.
class KvExpPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvExpPanel(QWidget* owner);

    // Times given to setExpTimeText are milliseconds (standard panel only).
    bool millisecondMode = false;
    // The time text may be clicked to type a time.
    bool expTimeEditable = false;

    // Operations of the target and the low-light box do nothing on a panel
    // without that control.
    virtual void enableExpTarget(bool) {}
    virtual void enableExpTime(bool on);
    virtual void enableExpGain(bool on);
    virtual void enableLowLightComp(bool) {}
    virtual void enableAutoExp(bool on);
    virtual void enableDefaults(bool on);
    virtual void setAutoExpState(bool on);
    virtual void setLowLightCompState(bool) {}
    virtual bool isAutoExp() const;
    virtual void setExpTarget(int, int, int) {}
    virtual void setExpGain(int value, int min, int max);
    virtual void setExpTimeSlider(int position, int min, int max);
    virtual int expTimeSliderPos() const;
    virtual int expGain() const;
    virtual void showExpTargetValue(int) {}
    // Microseconds (the standard panel reads millisecondMode).
    virtual void setExpTimeText(unsigned time);
    virtual void showExpGainValue(int value) = 0;

    KvExpControls* controls() const { return m_ctl; }

    // The text of an exposure time in microseconds ("10.00ms",
    // "01m01s500.00ms", "01h00m00s0.00ms").
    static QString timeText(quint64 microseconds);

signals:
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    void stateAEChanged(int state);
    void stateLLCChanged(int state);
    void clickedExpDft(bool checked);
    void valueAETgtChanged(int value);
    void valueExpTimeChanged(int position);
    void valueExpGainChanged(int value);
    void expPanelHideStatusChanged(int type);
    void valueExpTimeEdit();

protected:
    void createNavBar() override;
    void onCollapseChanged() override;
    // The gain slider moved: sent on unless auto exposure is on, then shown.
    void onGainMoved(int value);

    QWidget* m_owner = nullptr;
    // The shared controls, made by each panel's createContent.
    KvExpControls* m_ctl = nullptr;
};
