/*
 * Moves the values of a camera parameter record to and from a named group in the settings store.
 * Two tables pair each stored key with its index in the record; one drives reading, the other
 * writing. They hold the same 34 pairs in different orders, so whatever is written under a key is
 * read back into the same entry. Only the value of an item is stored, while its limits come from
 * the record itself.
 */
#include "camera/cameraparam.h"

#include <QByteArray>

#include "base/settingsstore.h"

namespace {

// Ties a key of the settings store to an index into CameraParam. The name is the stored spelling
// and need not match the enumerator: "Sharpnesss" belongs to Sharpness. Changing a spelling cuts
// the link to values already saved, and changing it in one table alone means the reader no longer
// looks where the writer wrote.
struct Key
{
    const char* name;
    int entry;
};

// Read order of the stored values.
const Key kReadKeys[] = {
    {"AutoExposureEnable", CameraParam::AutoExposureEnable}, {"AutoExposureTarget", CameraParam::AutoExposureTarget},
    {"ExposureTime", CameraParam::ExposureTime}, {"ExposureAGain", CameraParam::ExposureAGain},
    {"ExposureComp", CameraParam::ExposureComp}, {"AutoWhiteBalance", CameraParam::AutoWhiteBalance},
    {"WhiteBalanceTemp", CameraParam::WhiteBalanceTemp}, {"WhiteBalanceTint", CameraParam::WhiteBalanceTint},
    {"WhiteBalanceR", CameraParam::WhiteBalanceR}, {"WhiteBalanceG", CameraParam::WhiteBalanceG},
    {"WhiteBalanceB", CameraParam::WhiteBalanceB}, {"Hue", CameraParam::Hue},
    {"Saturation", CameraParam::Saturation}, {"Brightness", CameraParam::Brightness},
    {"Contrast", CameraParam::Contrast}, {"Gamma", CameraParam::Gamma},
    {"MonochromeEnable", CameraParam::MonochromeEnable}, {"HFlip", CameraParam::HFlip},
    {"VFlip", CameraParam::VFlip}, {"PowerFrequency", CameraParam::PowerFrequency},
    {"BinSkip", CameraParam::BinSkip}, {"FrameSpeed", CameraParam::FrameSpeed},
    {"BitDepth", CameraParam::BitDepth}, {"PreviewResolution", CameraParam::PreviewResolution},
    {"SnapResolution", CameraParam::SnapResolution}, {"Denoise", CameraParam::Denoise},
    {"Sharpnesss", CameraParam::Sharpness}, {"TecSwitch", CameraParam::TecSwitch},
    {"TargetTempture", CameraParam::TargetTempture}, {"FanSpeedValue", CameraParam::FanSpeedValue},
    {"TriggerSwitch", CameraParam::TriggerSwitch}, {"TriggerSource", CameraParam::TriggerSource},
    {"TriggerNumber", CameraParam::TriggerNumber}, {"ConversionGain", CameraParam::ConversionGain},
};

// Write order of the stored values.
const Key kWriteKeys[] = {
    {"AutoExposureEnable", CameraParam::AutoExposureEnable}, {"AutoExposureTarget", CameraParam::AutoExposureTarget},
    {"ExposureTime", CameraParam::ExposureTime}, {"ExposureAGain", CameraParam::ExposureAGain},
    {"Hue", CameraParam::Hue}, {"Saturation", CameraParam::Saturation},
    {"Brightness", CameraParam::Brightness}, {"Contrast", CameraParam::Contrast},
    {"Gamma", CameraParam::Gamma}, {"MonochromeEnable", CameraParam::MonochromeEnable},
    {"FrameSpeed", CameraParam::FrameSpeed}, {"PowerFrequency", CameraParam::PowerFrequency},
    {"VFlip", CameraParam::VFlip}, {"HFlip", CameraParam::HFlip},
    {"BinSkip", CameraParam::BinSkip}, {"WhiteBalanceTemp", CameraParam::WhiteBalanceTemp},
    {"WhiteBalanceTint", CameraParam::WhiteBalanceTint}, {"WhiteBalanceR", CameraParam::WhiteBalanceR},
    {"WhiteBalanceG", CameraParam::WhiteBalanceG}, {"WhiteBalanceB", CameraParam::WhiteBalanceB},
    {"BitDepth", CameraParam::BitDepth}, {"PreviewResolution", CameraParam::PreviewResolution},
    {"SnapResolution", CameraParam::SnapResolution}, {"ExposureComp", CameraParam::ExposureComp},
    {"AutoWhiteBalance", CameraParam::AutoWhiteBalance}, {"Denoise", CameraParam::Denoise},
    {"Sharpnesss", CameraParam::Sharpness}, {"TecSwitch", CameraParam::TecSwitch},
    {"TargetTempture", CameraParam::TargetTempture}, {"FanSpeedValue", CameraParam::FanSpeedValue},
    {"TriggerSwitch", CameraParam::TriggerSwitch}, {"TriggerSource", CameraParam::TriggerSource},
    {"TriggerNumber", CameraParam::TriggerNumber}, {"ConversionGain", CameraParam::ConversionGain},
};

// Stops the build when a pair is added to or removed from one table only. Just the number is
// checked, not the content, so a new value needs its pair in both tables and both counts raised.
static_assert(sizeof(kReadKeys) / sizeof(kReadKeys[0]) == 34, "34 stored values");
static_assert(sizeof(kWriteKeys) / sizeof(kWriteKeys[0]) == 34, "34 stored values");

} // namespace

// Updates the record in place. A null record or an empty group name returns early and leaves every
// item as it was.
void readParamRecord(const QByteArray& group, CameraParam* record)
{
    if (!record || group.isEmpty())
        return;
    for (const Key& k : kReadKeys) {
        ParamItem& it = (*record)[k.entry];
        // The item's present value and its min and max go into the call, so the record must be
        // filled with sensible values and limits beforehand. Only value is assigned; min and max
        // stay unchanged.
        it.value = readSettingInRange(group.constData(), k.name, it.value, it.min, it.max);
    }
}

// Writes the values as they stand, with no range check here; limits are applied on reading. An
// empty group name writes nothing.
void writeParamRecord(const QByteArray& group, const CameraParam& record)
{
    if (group.isEmpty())
        return;
    for (const Key& k : kWriteKeys)
        writeSetting(group.constData(), k.name, record[k.entry].value);
}
