#pragma once

#include "camera/cameratypes.h"
#include "panels/kvpanel.h"

class QSlider;
struct KvGainSliders;

// The white-balance panel family. Cameras express white balance as colour
// temperature and tint, as an automatic switch with a temperature, as red,
// green and blue gains, or as gains with a region mode; each panel acts on the
// operations that fit its controls and ignores the others.
// White-balance modes: 0 manual, 1 global automatic, 2 region.
class KvWBPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvWBPanel(QWidget* owner);

    virtual void enableTemp(bool) {}
    virtual void enableTint(bool) {}
    virtual void enableAutoWB(bool) {}
    virtual void enableWBButton(bool) {}
    virtual void enableWBDefault(bool) {}
    virtual void enableWBModeCtrl(bool) {}
    virtual void enableR(bool) {}
    virtual void enableG(bool) {}
    virtual void enableB(bool) {}
    virtual void enableWBModeRadios(bool) {}
    virtual void setAutoWBState(int) {}
    virtual void setTemp(int, int, int) {}
    virtual void setTint(int, int, int) {}
    virtual void setR(int, int, int) {}
    virtual void setG(int, int, int) {}
    virtual void setB(int, int, int) {}
    virtual bool isAutoWB() const { return false; }
    virtual bool isModeSelected() const { return true; }
    virtual bool isRoiMode() const { return true; }
    virtual void setWBMode(eWbMode) {}
    virtual int temp() const { return 0; }
    virtual int tint() const { return 0; }
    virtual int r() const { return 0; }
    virtual int g() const { return 0; }
    virtual int b() const { return 0; }
    virtual void showTempValue(int) {}
    virtual void showTintValue(int) {}
    virtual void showRValue(int) {}
    virtual void showGValue(int) {}
    virtual void showBValue(int) {}

signals:
    void sliderPressed();
    void sliderReleased();
    void wbPanelHideStatusChanged(int type);
    void stateAutoWBChanged(int state);
    void clickedWB(bool checked);
    void clickedWBDft(bool checked);
    void valueWBTempChanged(int value);
    void valueWBTintChanged(int value);
    void valueWBRChanged(int value);
    void valueWBGChanged(int value);
    void valueWBBChanged(int value);
    void wbMode(int mode);

protected:
    void createNavBar() override;
    void onCollapseChanged() override;

    // Pressing and releasing the slider reach the family's two signals.
    void forwardPressRelease(QSlider* slider);
    // The gain rows: every value change is sent and shown.
    void connectGains(const KvGainSliders& gains);

    QWidget* m_owner = nullptr;
};
