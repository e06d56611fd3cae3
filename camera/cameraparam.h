#pragma once

#include <QtGlobal>

// One camera setting as the panels see it: the value in force, its range
// and whether the camera has the setting at all.
struct ParamItem
{
    qint64 value = 0;
    qint64 min = 0;
    qint64 max = 0;
    bool supported = false;
    char reserved[7] = {};

    void set(qint64 v, qint64 lo, qint64 hi, bool has)
    {
        value = v;
        min = lo;
        max = hi;
        supported = has;
    }
};

// The 39 settings of a camera in their fixed order.
struct CameraParam
{
    enum Index : int
    {
        PreviewResolution, SnapResolution, AutoExposureEnable, AutoExposureTarget, ExposureComp,
        ExposureTime, ExposureSpare, ExposureAGain, WhiteBalanceTemp, WhiteBalanceTint,
        AutoWhiteBalance, WhiteBalanceR, WhiteBalanceG, WhiteBalanceB, Sharpness,
        Denoise, Saturation, Gamma, Contrast, Hue,
        Brightness, PowerFrequency, BitDepth, FrameSpeed, HFlip,
        VFlip, MonochromeEnable, BinSkip, TecSwitch, TargetTempture,
        FanSpeedValue, TriggerSwitch, TriggerSource, TriggerNumber, IoLines,
        ConversionGain, Focus, FocusAux, Light,
        Count
    };

    ParamItem items[Count];

    ParamItem& operator[](int i) { return items[i]; }
    const ParamItem& operator[](int i) const { return items[i]; }
};

static_assert(sizeof(ParamItem) == 32, "a setting is four 8-byte words");
static_assert(CameraParam::Count == 39, "a camera has 39 settings");

typedef CameraParam* pCameraParam;

// The stored settings of one camera live in a settings group named after
// it; these read and write the 34 stored values of a record.
void readParamRecord(const QByteArray& group, CameraParam* record);
void writeParamRecord(const QByteArray& group, const CameraParam& record);
