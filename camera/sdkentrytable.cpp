/*
 * Loads the USB and network camera libraries and fills the process-wide table of function pointers
 * that sdkEntry() reads. Two constant lists pair export names with table members, so each library
 * is resolved by one loop: USB names are built from a prefix the library itself reports, network
 * names are used as written. A load publishes the table first, then takes the USB library, then
 * the network library, and stops at the first failure.
 */
#include "camera/sdkentrytable.h"

#include <QCoreApplication>

#include "base/edition.h"

namespace {

// Not owned: the table must outlive its use here, and its destructor clears this pointer.
SdkEntryTable* g_table = nullptr;

// The USB entries in table order, as suffixes of the library's prefix.
struct UsbEntry
{
    const char* suffix;
    QFunctionPointer SdkEntryTable::*member;
};

// One argument yields both the suffix and the member, so the two cannot drift apart: KV_USB(Open)
// gives "_Open" and Kovracam_Open.
#define KV_USB(name) { "_" #name, &SdkEntryTable::Kovracam_##name }
const UsbEntry kUsbEntries[] = {
    KV_USB(Open), KV_USB(Close), KV_USB(EnumV2), KV_USB(StartPullModeWithCallback),
    KV_USB(PullImage), KV_USB(PullImageV2), KV_USB(PullStillImage), KV_USB(PullStillImageV2),
    KV_USB(Stop), KV_USB(Snap), KV_USB(put_Size), KV_USB(get_Size), KV_USB(put_eSize),
    KV_USB(get_eSize), KV_USB(get_ResolutionRatio), KV_USB(get_AutoExpoEnable),
    KV_USB(put_AutoExpoEnable), KV_USB(get_AutoExpoTarget), KV_USB(put_AutoExpoTarget),
    KV_USB(get_ExpoTime), KV_USB(put_ExpoTime), KV_USB(get_ExpTimeRange), KV_USB(get_ExpoAGain),
    KV_USB(put_ExpoAGain), KV_USB(get_ExpoAGainRange), KV_USB(AwbOnce), KV_USB(put_TempTint),
    KV_USB(get_TempTint), KV_USB(put_Hue), KV_USB(get_Hue), KV_USB(put_Saturation),
    KV_USB(get_Saturation), KV_USB(put_Brightness), KV_USB(get_Brightness), KV_USB(get_Contrast),
    KV_USB(put_Contrast), KV_USB(get_Gamma), KV_USB(put_Gamma), KV_USB(get_Chrome),
    KV_USB(put_Chrome), KV_USB(get_VFlip), KV_USB(put_VFlip), KV_USB(get_HFlip), KV_USB(put_HFlip),
    KV_USB(put_Speed), KV_USB(get_Speed), KV_USB(get_FanMaxSpeed), KV_USB(get_MaxSpeed),
    KV_USB(get_MaxBitDepth), KV_USB(put_HZ), KV_USB(get_HZ), KV_USB(put_Mode), KV_USB(get_Mode),
    KV_USB(put_AWBAuxRect), KV_USB(get_AWBAuxRect), KV_USB(put_AEAuxRect), KV_USB(get_AEAuxRect),
    KV_USB(put_Temperature), KV_USB(get_Temperature), KV_USB(put_LevelRange),
    KV_USB(get_LevelRange), KV_USB(LevelRangeAuto), KV_USB(GetHistogram), KV_USB(put_Option),
    KV_USB(get_Option), KV_USB(put_Roi), KV_USB(get_Roi), KV_USB(Trigger), KV_USB(IoControl),
    KV_USB(get_FrameRate), KV_USB(get_AfParam),
};
#undef KV_USB

struct NetEntry
{
    const char* name;
    QFunctionPointer SdkEntryTable::*member;
};

#define KV_NET(name) { #name, &SdkEntryTable::name }
const NetEntry kNetEntries[] = {
    KV_NET(Kovranam_Enum), KV_NET(Kovranam_Init), KV_NET(Kovranam_Fini), KV_NET(Kovranam_Close),
    KV_NET(Kovranam_CloseVideo), KV_NET(Kovranam_OpenVideo), KV_NET(Kovranam_WriteVideo),
    KV_NET(Kovranam_Open), KV_NET(Kovranam_StartPullModeWithCallback), KV_NET(Kovranam_Stop),
    KV_NET(Kovranam_get_Para), KV_NET(Kovranam_put_Para), KV_NET(Kovranam_get_Device),
    KV_NET(Kovranam_get_Size), KV_NET(Kovranam_get_Resolution), KV_NET(Kovranam_PullImage),
    KV_NET(Kovranam_PriFlag), KV_NET(Kovranam_Record),
    KV_NET(MJPGDecoderOpen), KV_NET(MJPGDecoderDecode), KV_NET(MJPGDecoderClose),
};
#undef KV_NET

} // namespace

// Stops the build when an entry is dropped or added without updating the count; a dropped one
// would otherwise just stay null at run time.
static_assert(sizeof(kUsbEntries) / sizeof(kUsbEntries[0]) == 71, "71 USB entries");
static_assert(sizeof(kNetEntries) / sizeof(kNetEntries[0]) == 21, "18 network + 3 MJPEG entries");

SdkEntryTable::~SdkEntryTable()
{
    delete usbLib;
    delete netLib;
    // Another table may have been published since, and that one must stay reachable.
    if (g_table == this)
        g_table = nullptr;
}

SdkEntryTable* sdkTable()
{
    return g_table;
}

bool loadCameraSdk(SdkEntryTable* table)
{
    return loadCameraSdkFrom(table, QCoreApplication::applicationDirPath());
}

// A false return undoes nothing: when only the network library is missing, the USB entries are
// already filled and sdkEntry() hands them out.
bool loadCameraSdkFrom(SdkEntryTable* table, const QString& folder)
{
    g_table = table;

    delete table->usbLib;
    delete table->netLib;
    // Cleared because an early return below would otherwise leave the destructor a pointer to a
    // deleted object.
    table->netLib = nullptr;
    table->usbLib = new QLibrary(folder + "/" + QString::fromLatin1(oemUsbSdkName()));
    table->usbLib->load();
    if (!table->usbLib->isLoaded())
        return false;

    using PrefixFn = const char* (*)();
    auto prefixFn = reinterpret_cast<PrefixFn>(table->usbLib->resolve("DllPrefix"));
    if (!prefixFn)
        return false;
    const QByteArray prefix(prefixFn() ? prefixFn() : "");

    QByteArray name;
    for (const UsbEntry& e : kUsbEntries) {
        // With prefix "Abc", the suffix "_Open" looks up "Abc_Open" for Kovracam_Open. A missing
        // export is stored as null and does not end the load.
        name = prefix;
        name += e.suffix;
        table->*(e.member) = table->usbLib->resolve(name.constData());
    }
    table->DllputPrivateFlag = table->usbLib->resolve("DllputPrivateFlag");

    delete table->netLib;
    table->netLib = new QLibrary(folder + "/" + QString::fromLatin1(oemNetSdkName()));
    table->netLib->load();
    if (!table->netLib->isLoaded())
        return false;
    for (const NetEntry& e : kNetEntries)
        table->*(e.member) = table->netLib->resolve(e.name);
    // True does not promise that every entry is set, so callers still test each one.
    return true;
}
