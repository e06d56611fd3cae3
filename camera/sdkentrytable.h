#pragma once

#include <QLibrary>

// The one process-wide table of camera SDK entry points. Every pointer is
// null when its library does not export the name; callers must treat a null
// entry as a failed operation (see sdkEntry() below), never call it.
struct SdkEntryTable
{
    SdkEntryTable() = default;
    SdkEntryTable(const SdkEntryTable&) = delete;
    SdkEntryTable& operator=(const SdkEntryTable&) = delete;
    // Forgets the library objects (the libraries stay loaded) and, when it
    // is the process-wide table, the table itself.
    ~SdkEntryTable();

    QLibrary* usbLib = nullptr;
    QLibrary* netLib = nullptr;

    // Network library.
    QFunctionPointer Kovranam_Enum = nullptr;
    QFunctionPointer Kovranam_Init = nullptr;
    QFunctionPointer Kovranam_Fini = nullptr;
    QFunctionPointer Kovranam_Close = nullptr;
    QFunctionPointer Kovranam_CloseVideo = nullptr;
    QFunctionPointer Kovranam_OpenVideo = nullptr;
    QFunctionPointer Kovranam_WriteVideo = nullptr;
    QFunctionPointer Kovranam_Open = nullptr;
    QFunctionPointer Kovranam_StartPullModeWithCallback = nullptr;
    QFunctionPointer Kovranam_Stop = nullptr;
    QFunctionPointer Kovranam_get_Para = nullptr;
    QFunctionPointer Kovranam_put_Para = nullptr;
    QFunctionPointer Kovranam_get_Device = nullptr;
    QFunctionPointer Kovranam_get_Size = nullptr;
    QFunctionPointer Kovranam_get_Resolution = nullptr;
    QFunctionPointer Kovranam_PullImage = nullptr;
    QFunctionPointer Kovranam_PriFlag = nullptr;
    QFunctionPointer Kovranam_Record = nullptr;

    // MJPEG decoder of the network library.
    QFunctionPointer MJPGDecoderOpen = nullptr;
    QFunctionPointer MJPGDecoderDecode = nullptr;
    QFunctionPointer MJPGDecoderClose = nullptr;

    // USB library, resolved under the prefix that its "DllPrefix" returns.
    QFunctionPointer Kovracam_Open = nullptr;
    QFunctionPointer Kovracam_Close = nullptr;
    QFunctionPointer Kovracam_EnumV2 = nullptr;
    QFunctionPointer Kovracam_StartPullModeWithCallback = nullptr;
    QFunctionPointer Kovracam_PullImage = nullptr;
    QFunctionPointer Kovracam_PullImageV2 = nullptr;
    QFunctionPointer Kovracam_PullStillImage = nullptr;
    QFunctionPointer Kovracam_PullStillImageV2 = nullptr;
    QFunctionPointer Kovracam_Stop = nullptr;
    QFunctionPointer Kovracam_Snap = nullptr;
    QFunctionPointer Kovracam_put_Size = nullptr;
    QFunctionPointer Kovracam_get_Size = nullptr;
    QFunctionPointer Kovracam_put_eSize = nullptr;
    QFunctionPointer Kovracam_get_eSize = nullptr;
    QFunctionPointer Kovracam_get_ResolutionRatio = nullptr;
    QFunctionPointer Kovracam_get_AutoExpoEnable = nullptr;
    QFunctionPointer Kovracam_put_AutoExpoEnable = nullptr;
    QFunctionPointer Kovracam_get_AutoExpoTarget = nullptr;
    QFunctionPointer Kovracam_put_AutoExpoTarget = nullptr;
    QFunctionPointer Kovracam_get_ExpoTime = nullptr;
    QFunctionPointer Kovracam_put_ExpoTime = nullptr;
    QFunctionPointer Kovracam_get_ExpTimeRange = nullptr;
    QFunctionPointer Kovracam_get_ExpoAGain = nullptr;
    QFunctionPointer Kovracam_put_ExpoAGain = nullptr;
    QFunctionPointer Kovracam_get_ExpoAGainRange = nullptr;
    QFunctionPointer Kovracam_AwbOnce = nullptr;
    QFunctionPointer Kovracam_put_TempTint = nullptr;
    QFunctionPointer Kovracam_get_TempTint = nullptr;
    QFunctionPointer Kovracam_put_Hue = nullptr;
    QFunctionPointer Kovracam_get_Hue = nullptr;
    QFunctionPointer Kovracam_put_Saturation = nullptr;
    QFunctionPointer Kovracam_get_Saturation = nullptr;
    QFunctionPointer Kovracam_put_Brightness = nullptr;
    QFunctionPointer Kovracam_get_Brightness = nullptr;
    QFunctionPointer Kovracam_get_Contrast = nullptr;
    QFunctionPointer Kovracam_put_Contrast = nullptr;
    QFunctionPointer Kovracam_get_Gamma = nullptr;
    QFunctionPointer Kovracam_put_Gamma = nullptr;
    QFunctionPointer Kovracam_get_Chrome = nullptr;
    QFunctionPointer Kovracam_put_Chrome = nullptr;
    QFunctionPointer Kovracam_get_VFlip = nullptr;
    QFunctionPointer Kovracam_put_VFlip = nullptr;
    QFunctionPointer Kovracam_get_HFlip = nullptr;
    QFunctionPointer Kovracam_put_HFlip = nullptr;
    QFunctionPointer Kovracam_put_Speed = nullptr;
    QFunctionPointer Kovracam_get_Speed = nullptr;
    QFunctionPointer Kovracam_get_FanMaxSpeed = nullptr;
    QFunctionPointer Kovracam_get_MaxSpeed = nullptr;
    QFunctionPointer Kovracam_get_MaxBitDepth = nullptr;
    QFunctionPointer Kovracam_put_HZ = nullptr;
    QFunctionPointer Kovracam_get_HZ = nullptr;
    QFunctionPointer Kovracam_put_Mode = nullptr;
    QFunctionPointer Kovracam_get_Mode = nullptr;
    QFunctionPointer Kovracam_put_AWBAuxRect = nullptr;
    QFunctionPointer Kovracam_get_AWBAuxRect = nullptr;
    QFunctionPointer Kovracam_put_AEAuxRect = nullptr;
    QFunctionPointer Kovracam_get_AEAuxRect = nullptr;
    QFunctionPointer Kovracam_put_Temperature = nullptr;
    QFunctionPointer Kovracam_get_Temperature = nullptr;
    QFunctionPointer Kovracam_put_LevelRange = nullptr;
    QFunctionPointer Kovracam_get_LevelRange = nullptr;
    QFunctionPointer Kovracam_LevelRangeAuto = nullptr;
    QFunctionPointer Kovracam_GetHistogram = nullptr;
    QFunctionPointer Kovracam_put_Option = nullptr;
    QFunctionPointer Kovracam_get_Option = nullptr;
    QFunctionPointer Kovracam_put_Roi = nullptr;
    QFunctionPointer Kovracam_get_Roi = nullptr;
    QFunctionPointer Kovracam_Trigger = nullptr;
    QFunctionPointer Kovracam_IoControl = nullptr;
    QFunctionPointer Kovracam_get_FrameRate = nullptr;
    QFunctionPointer Kovracam_get_AfParam = nullptr;

    QFunctionPointer DllputPrivateFlag = nullptr;
};

// The table published by loadCameraSdk(); null before it ran.
SdkEntryTable* sdkTable();

// Loads both SDK libraries from the program's folder and fills the table.
// True when both loaded and the USB library exports "DllPrefix".
bool loadCameraSdk(SdkEntryTable* table);

// Same, from another folder (tests point it at a build folder).
bool loadCameraSdkFrom(SdkEntryTable* table, const QString& folder);

// Typed access to one entry: returns null when the table or the entry is
// missing, so call sites write
//     if (auto f = sdkEntry<FnType>(&SdkEntryTable::Kovracam_Open)) f(...);
//     else /* failed operation */
template <typename Fn>
Fn sdkEntry(QFunctionPointer SdkEntryTable::*member)
{
    SdkEntryTable* t = sdkTable();
    if (!t)
        return nullptr;
    return reinterpret_cast<Fn>(t->*member);
}
