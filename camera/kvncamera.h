#pragma once

#include <QRect>
#include <QVector>

#include "camera/kvcamera.h"
#include "kovranam_api.h"

// A network camera driven through the network SDK. Every setting is a
// numeric parameter id; current values come from the device. The SDK's
// events reach the main window, and the control panel passes those of the
// open network camera on as eventOccurred, which lands in onEventCome on
// the GUI thread. Video is recorded inside the SDK.
class KvNCamera : public KvCamera
{
    Q_OBJECT

public:
    explicit KvNCamera(const NetDeviceInfo& info);
    ~KvNCamera() override;

    eCameraKind cameraKind() const override { return eCameraNet; }
    QString title() const override;
    int open() override;
    void close() override;
    bool isColor() const override;
    bool hasWBRect() const override { return hasFlag(KOVRANAM_FLAG_WB_RECT); }
    bool hasExpRect() const override { return false; }
    void snapToFile(bool save) override;
    void getAuxRects(QRect* expRect, QRect* wbRect) const override;
    void loadResolutions() override;
    void startRecord(int width, int height) override;
    void stopRecord() override;

    const NetDeviceInfo& deviceInfo() const { return m_info; }
    QByteArray settingsGroup() const;
    bool sliderHeld() const { return m_sliderDrag; }

    // Reads the white-balance rectangle back from the device (image pixels).
    void readAuxRects();

    // The parameter id of an entry of the parameter record, -1 for none;
    // and the event sent when the camera reports a change of that id.
    static int entryOfPara(unsigned id);
    static int eventOfPara(unsigned id);

    // How long a resolution change waits for the camera to come back
    // (5000 ms); tests shorten it.
    static int reopenWaitMs();
    static void setReopenWaitMs(int ms);

public slots:
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int value) override;
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onRecordVideoClicked(bool checked = false) override;
    void onCaptureImageClicked(bool checked = false) override;
    void onAutoExpStateChanged(int state) override;
    void onLowLightCompStateChanged(int state) override;
    void onExpDftClicked(bool checked = false) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int type) override;
    void onAWBStateChanged(int state) override;
    void onWBClicked(bool checked = false) override;
    void onWBDftClicked(bool checked = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onColorDftClicked(bool checked = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool checked = false) override;
    void onColorModeClicked(int mode, bool checked = false) override;
    void onVFlipClicked(bool checked = false) override;
    void onHFlipClicked(bool checked = false) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onSliderPressed() override;
    void onSliderReleased() override;
    void onEventCome(uint event, uint param) override;

private:
    // flag: one of the KOVRANAM_FLAG_* bits.
    bool hasFlag(quint32 flag) const { return (m_info.flags & flag) != 0; }
    // Whether the device record lists the id (ids from 128 on: always tried).
    bool hasPara(unsigned id) const;
    unsigned vflipPara() const;
    unsigned hflipPara() const;
    int putPara(unsigned id, int value);
    // The camera's own value for a white-balance mode: it knows automatic
    // balance on or off, and region mode is its automatic balance over the
    // white-balance rectangle.
    int awbDeviceValue(int mode) const;
    bool getPara(unsigned id, int* value) const;
    // Reads the id into its entry of the current record; false on failure.
    bool readInto(unsigned id, int entry);
    QSize deviceSize() const;
    // Opens the device and starts delivery; 0, 1 (no handle or no frame
    // size) or the refused start's result (then sent as an error event).
    int openDevice(bool readParams, bool* refused = nullptr);
    void closeDevice();
    void handleFrame();
    // Reads the parameter id and sends its event: the camera said it
    // changed.
    void reportPara(unsigned id);
    void putDefault(unsigned id, int entry, eEvent event);

    NetDeviceInfo m_info;
    QRect m_wbRect;
    // Ids the camera reported changed while a slider was held, in order.
    QVector<unsigned> m_heldParas;
};
