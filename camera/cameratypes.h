#pragma once

#include <QMetaType>

// State changes a camera reports with KvCamera::sendEvent (event, value).
enum eEvent : int
{
    eEvtError = 0,            // the camera closes; value: what failed
    eEvtWarning = 1,          // value: eWarnings
    eEvtDfcCleared = 2,
    eEvtAutoExposure = 3,
    eEvtExposureTarget = 4,
    eEvtLowLightComp = 5,
    eEvtExposureTime = 6,
    eEvtGainSet = 7,
    eEvtGainReported = 9,
    eEvtExposureReported = 10,
    eEvtAutoWhiteBalance = 12,
    eEvtWhiteBalanceMode = 13,
    eEvtTint = 14,
    eEvtTemperature = 15,
    eEvtRedGain = 16,
    eEvtGreenGain = 17,
    eEvtBlueGain = 18,
    eEvtHue = 19,
    eEvtSaturation = 20,
    eEvtGamma = 21,
    eEvtContrast = 22,
    eEvtBrightness = 23,
    eEvtColorMode = 24,
    eEvtHistChannel = 25,
    eEvtResolutionChanged = 26,
    eEvtPowerFrequency = 27,
    eEvtSubsampling = 28,
    eEvtSharpening = 29,
    eEvtDenoise = 30,
    eEvtTriggerFinished = 31,
    eEvtRepaintPanel = 32,
    eEvtShowWait = 33,
};

// Values of an error event.
enum eCameraError : int
{
    eCamErrStart = 0,
    eCamErrResolution = 1,
    eCamErrGone = 2,
    eCamErrCamera = 3,
    eCamErrSnap = 4,
};

// Values of a warning event, which the control panel passes on to the main
// window.
enum eWarnings : int
{
    eWarnTriggerTimeRange = 0, // the trigger time is outside the camera's range
    eWarnMakePath = 1,         // no file name could be made
};

// Why a recording failed.
enum eRecordFault : int
{
    eRecFaultNone = 0,
    eRecFaultCreate = 1,   // the file could not be made
    eRecFaultWrite = 2,    // the file took no more frames
    eRecFaultDiskFull = 3, // ... because the disk is full
    eRecFaultNoFrames = 4, // no frame came while recording
};

enum eTriggerType : int
{
    eTriggerStop = 0,
    eTriggerSingle = 1,
    eTriggerSequence = 2,
    eTriggerLoop = 3,
};

// How a camera delivers frames: a live stream, or frames on triggers.
enum eCaptureMode : int
{
    eCaptureVideo = 0,
    eCaptureTrigger = 1,
};

// White-balance modes (the value of eEvtWhiteBalanceMode and the modes the
// white-balance panels with mode radios show).
enum eWbMode : int
{
    eWbManual = 0, // the gains by hand
    eWbGlobal = 1, // automatic over the whole picture
    eWbRegion = 2, // automatic over the white-balance rectangle
};

// The frequency of the light source as the power panel codes it.
enum eLightFrequency : int
{
    eLightAc60 = 0, // 60 Hz mains
    eLightAc50 = 1, // 50 Hz mains
    eLightDc = 2,   // direct current: no flicker
};

// The sensor's conversion gain.
enum eConversionGain : int
{
    eGainLcg = 0, // low conversion gain
    eGainHcg = 1, // high conversion gain
    eGainHdr = 2, // both combined
};

// The panel an eEvtRepaintPanel event repaints.
enum eRepaintTarget : int
{
    eRepaintCapture = 0,
    eRepaintExposure = 1,
    eRepaintWhiteBalance = 2,
    eRepaintColor = 3,
    eRepaintMisc = 4,
};

// The panel whose collapse or expansion a hide-status signal reports.
enum ePanelHideKind : int
{
    eHideExposure = 1,     // the exposure controls (exposure or capture panel)
    eHideWhiteBalance = 2, // the white-balance panel
    eHideHistogram = 9,    // the histogram panel
};

// The camera kinds: what KvCamera::cameraKind reports and what a camera-list
// entry holds. An sCMOS camera reports its device's kind, one of four by how
// its settings travel; the camera list calls them all 3.
enum eCameraKind : int
{
    eCameraNone = 0,     // the base camera, and the list's no-camera placeholder
    eCameraUsb = 1,
    eCameraNet = 2,
    eScmosStandard = 3,  // standard properties, optionally extension units
    eScmosSelector = 4,  // numbered selectors through the proc-amp
    eScmosRegister5 = 5, // registers through roll and zoom, gains packed in focus
    eScmosRegister6 = 6, // registers through roll and zoom
};

constexpr bool isScmosKind(int kind)
{
    return kind >= eScmosStandard && kind <= eScmosRegister6;
}

// The processing modes of the processing tool bar.
enum eAdvMode : int
{
    kProcessStitch = 0,
    kProcessEdf = 1,
};

Q_DECLARE_METATYPE(eEvent)
Q_DECLARE_METATYPE(eTriggerType)
Q_DECLARE_METATYPE(eAdvMode)
Q_DECLARE_METATYPE(eCameraKind)
Q_DECLARE_METATYPE(eWarnings)
