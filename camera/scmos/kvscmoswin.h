#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

#include "camera/cameratypes.h"
#include "camera/scmos/kvscmos.h"
#include "kvvideoinput.h"

class CSampleGrabberCB;
class KVSCMOSXUWIN;

// One open sCMOS device: its capture graph (source, preview grabber and an
// optional still branch) and its properties. Made by
// KVSCMOSCAMERAWIN::openDevice, owned by its camera, destroyed by close().
// Frames leave as imageCome on the streaming thread; everything else runs
// on the GUI thread. Property operations return HRESULT-style results.
class KVSCMOSWIN : public KvSCMOS
{
    Q_OBJECT

public:
    KVSCMOSWIN(const QString& devicePath, std::shared_ptr<kvvin::DeviceMoniker> moniker);

    virtual bool start();
    // Stops and dismantles the graph and deletes the object.
    virtual void close();

    eCameraKind kind() const { return m_kind; }
    bool hasExtensionUnit() const { return m_hasXu; }
    QString devicePath() const { return m_path; }
    bool isBuilt() const { return m_built; }
    bool isRunning() const { return m_running; }
    KVSCMOSXUWIN* extensionUnit() const { return m_xu; }

    // Resolutions and geometry.
    virtual QVector<QSize> resolutions() const;
    // Rebuilds the grabber branches at that size; false when the graph does
    // not run again (or the index names no resolution).
    virtual bool setResolution(int index);
    virtual QSize frameSize() const;

    // Exposure.
    virtual bool autoExposureSupported();
    virtual int setAutoExposure(bool on);
    virtual bool exposureCompSupported();
    virtual int setBacklightCompAuto();
    virtual int aeTargetRange(int* minimum, int* maximum, int* def);
    virtual int setAeTarget(int value);
    virtual int exposureTime();
    virtual int setAeRect(const QRect& rect);
    virtual QRect aeRect();
    virtual int gain();
    virtual int exposureTimeRange(int* minimum, int* maximum, int* def);
    virtual int setExposureTime(int microseconds);
    virtual int gainRange(int* minimum, int* maximum, int* def);
    virtual int setGain(int value);
    virtual bool gainRangeValid();

    // White balance.
    virtual bool hasWhiteBalance();
    virtual int setWbMode(int mode);
    // Extension units: automatic balance off and the gains back to unity.
    // The camera's one-push balance does not use it: it measures the
    // picture and sets the gains itself.
    virtual int whiteBalanceOnce();
    virtual int redGainRange(int* minimum, int* maximum, int* def);
    virtual int setRedGain(int value);
    virtual int redGain();
    virtual int greenGainRange(int* minimum, int* maximum, int* def);
    virtual int setGreenGain(int value);
    virtual int greenGain();
    virtual int blueGainRange(int* minimum, int* maximum, int* def);
    virtual int setBlueGain(int value);
    virtual int blueGain();
    virtual bool awbSupported();
    virtual int setAutoWhiteBalance(int on);
    virtual int wbTempRange(int* minimum, int* maximum, int* def);
    virtual int setWbTemp(int value);
    virtual int wbTemp();
    virtual bool wbTempRangeValid();
    virtual int setWbRect(const QRectF& rect);

    // Colour.
    virtual int hueRange(int* minimum, int* maximum, int* def);
    virtual int setHue(int value);
    virtual int saturationRange(int* minimum, int* maximum, int* def);
    virtual int setSaturation(int value);
    virtual int brightnessRange(int* minimum, int* maximum, int* def);
    virtual int setBrightness(int value);
    virtual int contrastRange(int* minimum, int* maximum, int* def);
    virtual int setContrast(int value);
    virtual int gammaRange(int* minimum, int* maximum, int* def);
    virtual int setGamma(int value);

    // Mains frequency (the camera's index: 0 60 Hz, 1 50 Hz, 2 DC), monochrome, flips, sharpening, denoise.
    virtual int powerFrequency();
    virtual int setPowerFrequency(int index);
    virtual int setMonochrome(int mode);
    enum FlipDirection : int
    {
        FlipHorizontal = 0,
        FlipVertical = 1,
    };
    virtual bool canFlip(FlipDirection direction);
    virtual int setFlip(FlipDirection direction, int on);
    virtual int sharpnessRange(int* minimum, int* maximum, int* def);
    virtual int setSharpness(int value);
    virtual int denoiseRange(int* minimum, int* maximum, int* def);
    virtual int setDenoise(int value);

    // The streaming thread's frame step (also the grabber callback's target).
    static void onGrabbedFrame(void* device, int width, int height, unsigned char* data);

protected:
    ~KVSCMOSWIN() override;

private:
    int buildSource();
    int buildPreview();
    bool buildStill();
    int run();
    int stop();
    int teardown();
    int releaseAll();
    int removeDownstream(kvvin::Filter* filter);

    // Property paths (kvscmoswin_access.cpp).
    int paGet(long property, int* value);
    int paSet(long property, int value, long flags = kvvin::kFlagManual);
    int paRange(long property, int* minimum, int* maximum, int* def, long* caps = nullptr);
    int ccGet(long property, int* value);
    int ccSet(long property, int value, long flags = kvvin::kFlagManual);
    int ccRange(long property, int* minimum, int* maximum, int* def);
    int selectorWrite(int selector, int value);
    int selectorRead(int selector, int* value);
    int registerWrite(int reg, int value);
    int registerRead(int reg, int* value);
    int registerRange(int reg, int* minimum, int* maximum, int* def);
    std::shared_ptr<kvvin::ProcAmp> procAmpViaControl();
    int viaGet(long property, int* value, int pauseMs);
    int viaSet(long property, int value, long flags, int pauseMs);
    int viaRange(long property, int* minimum, int* maximum, int* def);
    void reapplyRegister10();
    int xuRange(int type, int* minimum, int* maximum, int* def);
    int xuSet(int type, int value);
    int xuGet(int type);

    QVector<QSize> m_resolutions;
    int m_expMin = -1;
    int m_expMax = -1;
    int m_expDef = -1;
    bool m_expCached = false; // -1 is a valid raw exposure of kind 3
    eCameraKind m_kind = eScmosStandard;
    bool m_hasXu = false;
    QString m_path;
    std::shared_ptr<kvvin::DeviceMoniker> m_moniker;
    // The capture graph (its builder and filter graph are one object here).
    std::shared_ptr<kvvin::CaptureGraph> m_graph;
    std::shared_ptr<kvvin::StreamConfig> m_streamConfig;
    std::shared_ptr<kvvin::SourceFilter> m_source;
    std::shared_ptr<kvvin::SampleGrabber> m_grabber;
    std::shared_ptr<kvvin::VideoControl> m_videoControl;
    std::shared_ptr<kvvin::OutputPin> m_stillPin;
    std::shared_ptr<kvvin::SampleGrabber> m_stillGrabber;
    std::shared_ptr<kvvin::StreamConfig> m_stillConfig;
    CSampleGrabberCB* m_callback = nullptr;
    bool m_built = false;
    bool m_running = false;
    std::shared_ptr<kvvin::CameraControl> m_cameraControl;
    std::shared_ptr<kvvin::ProcAmp> m_procAmp;
    KVSCMOSXUWIN* m_xu = nullptr;
};
