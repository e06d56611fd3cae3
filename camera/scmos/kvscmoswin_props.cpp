// The property operations of an sCMOS device, by kind.
#include "camera/scmos/kvscmoswin.h"

#include "base/timehelpers.h"
#include "camera/scmos/kvscmosxuwin.h"

namespace {
using X = KVSCMOSXUWIN;

// Each output pointer may be null, so a caller can ask for just the part of a range it needs.
void fixed(int* minimum, int* maximum, int* def, int lo, int hi, int d)
{
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (def)
        *def = d;
}

// Both ends count as inside. An inverted range fails for any d, since no value can be at least lo
// and at most a smaller hi.
bool validRange(int lo, int hi, int d)
{
    return lo <= d && d <= hi;
}
} // namespace

// Exposure.

bool KVSCMOSWIN::autoExposureSupported()
{
    // The selector and register kinds are probed by writing 1, so a successful query also leaves
    // automatic exposure switched on. The standard kind is only asked for a range and keeps its
    // state.
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(7, 1) >= 0;
    case eScmosRegister5:
    case eScmosRegister6: return registerWrite(19, 1) >= 0;
    default: {
        int lo = 0, hi = 0, d = 0;
        return ccRange(kvvin::kExposure, &lo, &hi, &d) >= 0;
    }
    }
}

int KVSCMOSWIN::setAutoExposure(bool on)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(7, on ? 1 : 0);
    case eScmosRegister5:
    case eScmosRegister6: return registerWrite(19, on ? 1 : 0);
    default:
        // With the extension unit the switch travels alone as 0 or 1; the exposure value is needed
        // only on the standard property below.
        if (m_hasXu)
            return xuSet(X::TypeAutoExposure, on ? 1 : 0);
    {
        // The flag goes with a value, which the manual flag applies: the
        // time automatic exposure reached, not 2^0 s.
        int value = 0;
        ccGet(kvvin::kExposure, &value);
        return ccSet(kvvin::kExposure, value, on ? kvvin::kFlagAuto : kvvin::kFlagManual);
    }
    }
}

bool KVSCMOSWIN::exposureCompSupported()
{
    // Only the standard kind can have backlight compensation; the selector and register kinds
    // answer without touching the device.
    if (m_kind != eScmosStandard)
        return false;
    int lo = 0, hi = 0, d = 0;
    return paRange(kvvin::kBacklightComp, &lo, &hi, &d) >= 0;
}

int KVSCMOSWIN::setBacklightCompAuto()
{
    // The 0 is there because the call needs a value beside the flag; the request is for automatic
    // mode.
    return paSet(kvvin::kBacklightComp, 0, kvvin::kFlagAuto);
}

int KVSCMOSWIN::aeTargetRange(int* minimum, int* maximum, int* def)
{
    // The selector kind's limits are constants and need no device access, so that case cannot
    // fail. The other kinds ask the device, and a standard device without the extension unit has
    // no target at all.
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 19, 9); return 0;
    case eScmosRegister5:
    case eScmosRegister6: return registerRange(4, minimum, maximum, def);
    default: return m_hasXu ? xuRange(X::TypeAeTarget, minimum, maximum, def) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setAeTarget(int value)
{
    // The value is passed on without clamping, so callers keep it within aeTargetRange(), for
    // instance 0 to 19 on the selector kind.
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(68, value);
    case eScmosRegister5:
    case eScmosRegister6: return registerWrite(4, value);
    default: return m_hasXu ? xuSet(X::TypeAeTarget, value) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::exposureTime()
{
    // The return value is the time itself, not a result code. The selector and register reads drop
    // their result, so a caller cannot tell a failure from a reading.
    int value = 0;
    switch (m_kind) {
    case eScmosSelector: selectorRead(12, &value); return value;
    // Both register kinds carry the exposure time in the brightness property, here and in the
    // range and the setter. That is why setBrightness() does not use this property for them.
    case eScmosRegister5:
    case eScmosRegister6: viaGet(kvvin::kBrightness, &value, 5); return value;
    default:
        if (m_hasXu)
            return xuGet(X::TypeExposure);
        if (ccGet(kvvin::kExposure, &value) < 0)
            return 0;
        // The standard property counts in powers of two of a second: a raw -10 means 2^-10 s,
        // about 977 us. The conversion changes the variable in place.
        log2ToExposure(value);
        return value;
    }
}

int KVSCMOSWIN::setAeRect(const QRect& rect)
{
    if (!m_hasXu || m_kind != eScmosStandard)
        return kvvin::kNotImpl;
    // The bottom edge has to come last: KVSCMOSXUWIN::set() only stores the first three edges and
    // sends the whole window on the fourth. The result returned is therefore the one that covers
    // the transfer. QRect's right and bottom are inclusive, so a 1280 by 720 rectangle at the
    // origin passes 1279 and 719.
    xuSet(X::TypeAeLeft, rect.left());
    xuSet(X::TypeAeTop, rect.top());
    xuSet(X::TypeAeRight, rect.right());
    return xuSet(X::TypeAeBottom, rect.bottom());
}

QRect KVSCMOSWIN::aeRect()
{
    // Without the unit the answer is a null rectangle, with width and height 0. Otherwise the
    // corners go through the two-point constructor, which takes inclusive edges and so mirrors
    // what setAeRect() passed.
    if (!m_hasXu || m_kind != eScmosStandard)
        return QRect(QPoint(0, 0), QPoint(-1, -1));
    return QRect(QPoint(xuGet(X::TypeAeLeft), xuGet(X::TypeAeTop)),
                 QPoint(xuGet(X::TypeAeRight), xuGet(X::TypeAeBottom)));
}

int KVSCMOSWIN::gain()
{
    int value = 0;
    switch (m_kind) {
    case eScmosSelector: selectorRead(14, &value); return value;
    default:
        // The kind is tested again because the register kinds also land in this default branch;
        // they read the gain property even if m_hasXu is set.
        if (m_kind == eScmosStandard && m_hasXu)
            return xuGet(X::TypeGain);
        paGet(kvvin::kGain, &value);
        return value;
    }
}

int KVSCMOSWIN::exposureTimeRange(int* minimum, int* maximum, int* def)
{
    // Read from the device once per open device; raw device values are kept.
    if (!m_expCached) {
        // The -1 values are placeholders until a query fills them in. The selector kind uses
        // constants, so r stays 0 there.
        int lo = -1, hi = -1, d = -1, r = 0;
        switch (m_kind) {
        case eScmosSelector: lo = 1; hi = 999; d = 16; break;
        case eScmosRegister5:
        case eScmosRegister6: r = viaRange(kvvin::kBrightness, &lo, &hi, &d); break;
        default:
            r = m_hasXu ? xuRange(X::TypeExposure, &lo, &hi, &d) : ccRange(kvvin::kExposure, &lo, &hi, &d);
            break;
        }
        // A failed query returns before the cache is marked, so the next call asks the device
        // again.
        if (r < 0)
            return r;
        m_expMin = lo;
        m_expMax = hi;
        m_expDef = d;
        m_expCached = true;
    }
    // The conversion works on copies. Converting the members themselves would apply it again on
    // each later call, because the cache is filled only once.
    int lo = m_expMin, hi = m_expMax, d = m_expDef;
    if (m_kind == eScmosStandard && !m_hasXu) {
        log2ToExposure(lo);
        log2ToExposure(hi);
        log2ToExposure(d);
    }
    fixed(minimum, maximum, def, lo, hi, d);
    return 0;
}

int KVSCMOSWIN::setExposureTime(int microseconds)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(12, microseconds);
    case eScmosRegister5:
    case eScmosRegister6: return viaSet(kvvin::kBrightness, microseconds, 0, 2);
    default: {
        if (m_hasXu)
            return xuSet(X::TypeExposure, microseconds);
        // A copy is taken because exposureToLog2() changes its argument in place. The manual flag
        // goes along, so setting a time also takes the standard property out of automatic mode.
        int value = microseconds;
        exposureToLog2(value);
        return ccSet(kvvin::kExposure, value, kvvin::kFlagManual);
    }
    }
}

int KVSCMOSWIN::gainRange(int* minimum, int* maximum, int* def)
{
    if (m_kind == eScmosSelector) {
        fixed(minimum, maximum, def, 0, 63, 0);
        return 0;
    }
    // The extension unit is used for gain only on the standard kind. Register kinds and standard
    // devices without the unit share the gain property, and setGain() and gain() must keep the
    // same split so that range, write and read refer to one control.
    if (m_kind == eScmosStandard && m_hasXu)
        return xuRange(X::TypeGain, minimum, maximum, def);
    return paRange(kvvin::kGain, minimum, maximum, def);
}

int KVSCMOSWIN::setGain(int value)
{
    if (m_kind == eScmosSelector)
        return selectorWrite(14, value);
    if (m_kind == eScmosStandard && m_hasXu)
        return xuSet(X::TypeGain, value);
    return paSet(kvvin::kGain, value);
}

bool KVSCMOSWIN::gainRangeValid()
{
    // The result code is not looked at: a range that was never filled in keeps its -1 values and
    // fails the test. A single-value range passes, and the selector kind's 0 to 63 with default 0
    // is valid.
    int lo = -1, hi = -1, d = -1;
    gainRange(&lo, &hi, &d);
    return lo >= 0 && hi >= lo && validRange(lo, hi, d);
}

// White balance.

bool KVSCMOSWIN::hasWhiteBalance()
{
    if (m_kind != eScmosStandard)
        return true;
    int lo = 0, hi = 0, d = 0;
    long caps = 0;
    // A readable range is not enough here: at least one of the two lowest capability bits must be
    // set too. awbSupported() is content with the range alone.
    return paRange(kvvin::kWhiteBalance, &lo, &hi, &d, &caps) >= 0 && (caps & 3) != 0;
}

int KVSCMOSWIN::setWbMode(int mode)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(8, mode);
    case eScmosRegister5:
    case eScmosRegister6: {
        const int r = registerWrite(16, mode);
        // Region mode needs the extra call after the mode has been written; setAutoWhiteBalance()
        // does the same and the two must stay alike. The caller gets the result of the mode write,
        // not of the reapplication.
        if (mode == eWbRegion)
            reapplyRegister10();
        return r;
    }
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::whiteBalanceOnce()
{
    if (m_kind != eScmosStandard || !m_hasXu)
        return kvvin::kNotImpl;
    // Automatic balance is switched off before the gains are written, since left on it could move
    // them again. Only the result of the gain write is returned.
    xuSet(X::TypeAutoWhiteBalance, X::WbOff);
    return xuSet(X::TypeAutoWhiteBalance, X::WbUnityGains);
}

int KVSCMOSWIN::redGainRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 63, 18); return 0;
    // This kind packs two gains into the focus property: red in the low byte, blue in the high
    // byte. Minimum, maximum and default are packed alike, so 0x1412 means red 18 and blue 20.
    // Without a camera control the range comes out as 0 to 0 with result 0.
    case eScmosRegister5: {
        int lo = 0, hi = 0, d = 0;
        const int r = m_cameraControl ? ccRange(kvvin::kFocus, &lo, &hi, &d) : 0;
        fixed(minimum, maximum, def, lo & 0xFF, hi & 0xFF, d & 0xFF);
        return r;
    }
    // Here the focus property holds red alone, so nothing is masked; blue has a property of its
    // own.
    case eScmosRegister6: sleepMs(2); return ccRange(kvvin::kFocus, minimum, maximum, def);
    default: return m_hasXu ? xuRange(X::TypeRedGain, minimum, maximum, def) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setRedGain(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(69, value);
    case eScmosRegister5: {
        // The old value is read first because its high byte is the blue gain. If that read fails
        // nothing is written, as the write would replace blue with a made-up value.
        int old = 0;
        const int r = ccGet(kvvin::kFocus, &old);
        if (r < 0)
            return r;
        // With old 0x1412 and value 30 this gives 30 + 256 * 20 = 5150, or 0x141E: red changes,
        // blue stays 20. The mask keeps an oversized red from spilling into blue, so 300 is
        // written as 44.
        return ccSet(kvvin::kFocus, (value & 0xFF) + 256 * ((old >> 8) & 0xFF), 0);
    }
    case eScmosRegister6: sleepMs(2); return ccSet(kvvin::kFocus, value, 0);
    default: return m_hasXu ? xuSet(X::TypeRedGain, value) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::redGain()
{
    int value = 0;
    switch (m_kind) {
    case eScmosSelector: selectorRead(69, &value); return value;
    // The mask drops the blue gain that shares the property.
    case eScmosRegister5: ccGet(kvvin::kFocus, &value); return value & 0xFF;
    case eScmosRegister6: sleepMs(5); ccGet(kvvin::kFocus, &value); return value;
    default: return m_hasXu ? xuGet(X::TypeRedGain) : 0;
    }
}

int KVSCMOSWIN::greenGainRange(int* minimum, int* maximum, int* def)
{
    // Green exists only on this register kind, where the contrast property carries it, and on
    // standard devices with the extension unit. The other kinds report kNotImpl here and in
    // setGreenGain(), while greenGain() gives 0.
    if (m_kind == eScmosRegister6)
        return viaRange(kvvin::kContrast, minimum, maximum, def);
    if (m_kind == eScmosStandard && m_hasXu)
        return xuRange(X::TypeGreenGain, minimum, maximum, def);
    return kvvin::kNotImpl;
}

int KVSCMOSWIN::setGreenGain(int value)
{
    if (m_kind == eScmosRegister6)
        return viaSet(kvvin::kContrast, value, 0, 2);
    if (m_kind == eScmosStandard && m_hasXu)
        return xuSet(X::TypeGreenGain, value);
    return kvvin::kNotImpl;
}

int KVSCMOSWIN::greenGain()
{
    int value = 0;
    if (m_kind == eScmosRegister6)
        viaGet(kvvin::kContrast, &value, 5);
    else if (m_kind == eScmosStandard && m_hasXu)
        value = xuGet(X::TypeGreenGain);
    return value;
}

int KVSCMOSWIN::blueGainRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 63, 20); return 0;
    case eScmosRegister5: {
        int lo = 0, hi = 0, d = 0;
        const int r = m_cameraControl ? ccRange(kvvin::kFocus, &lo, &hi, &d) : 0;
        // Blue is the high byte of the same packed focus value that redGainRange() takes its low
        // byte from.
        fixed(minimum, maximum, def, (lo >> 8) & 0xFF, (hi >> 8) & 0xFF, (d >> 8) & 0xFF);
        return r;
    }
    case eScmosRegister6: return viaRange(kvvin::kSharpness, minimum, maximum, def);
    default: return m_hasXu ? xuRange(X::TypeBlueGain, minimum, maximum, def) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setBlueGain(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(71, value);
    case eScmosRegister5: {
        int old = 0;
        const int r = ccGet(kvvin::kFocus, &old);
        if (r < 0)
            return r;
        // The counterpart of setRedGain(): old 0x1412 with value 30 becomes 18 + 256 * 30 = 7698,
        // or 0x1E12, so red keeps its 18.
        return ccSet(kvvin::kFocus, (old & 0xFF) + 256 * (value & 0xFF), 0);
    }
    case eScmosRegister6: return viaSet(kvvin::kSharpness, value, 0, 2);
    default: return m_hasXu ? xuSet(X::TypeBlueGain, value) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::blueGain()
{
    int value = 0;
    switch (m_kind) {
    case eScmosSelector: selectorRead(71, &value); return value;
    case eScmosRegister5: ccGet(kvvin::kFocus, &value); return (value >> 8) & 0xFF;
    case eScmosRegister6: viaGet(kvvin::kSharpness, &value, 5); return value;
    default: return m_hasXu ? xuGet(X::TypeBlueGain) : 0;
    }
}

bool KVSCMOSWIN::awbSupported()
{
    // As with automatic exposure, the selector and register kinds are probed by a real write of 1,
    // which leaves automatic white balance on when it succeeds.
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(8, 1) >= 0;
    case eScmosRegister5:
    case eScmosRegister6: return registerWrite(16, 1) >= 0;
    default: {
        int lo = 0, hi = 0, d = 0;
        return paRange(kvvin::kWhiteBalance, &lo, &hi, &d) >= 0;
    }
    }
}

int KVSCMOSWIN::setAutoWhiteBalance(int on)
{
    // The argument is a mode rather than a plain flag on the selector and register kinds: it is
    // written unchanged, so eWbRegion can be passed as well. On the standard kind any non-zero
    // value simply means on.
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(8, on);
    case eScmosRegister5:
    case eScmosRegister6: {
        const int r = registerWrite(16, on);
        if (on == eWbRegion)
            reapplyRegister10();
        return r;
    }
    default: {
        if (m_hasXu)
            return xuSet(X::TypeAutoWhiteBalance, on ? X::WbOn : X::WbOff);
        // The flag goes with a value, which the manual flag applies: the
        // temperature automatic balance reached, not the range's default
        // (which stands in only when the device does not tell its own).
        int lo = 0, hi = 0, value = 0;
        paRange(kvvin::kWhiteBalance, &lo, &hi, &value);
        paGet(kvvin::kWhiteBalance, &value);
        return paSet(kvvin::kWhiteBalance, value, on ? kvvin::kFlagAuto : kvvin::kFlagManual);
    }
    }
}

int KVSCMOSWIN::wbTempRange(int* minimum, int* maximum, int* def)
{
    return m_kind == eScmosStandard ? paRange(kvvin::kWhiteBalance, minimum, maximum, def) : kvvin::kNotImpl;
}

int KVSCMOSWIN::setWbTemp(int value)
{
    return m_kind == eScmosStandard ? paSet(kvvin::kWhiteBalance, value) : kvvin::kNotImpl;
}

int KVSCMOSWIN::wbTemp()
{
    // Kinds without a colour temperature give 0, which lies outside any range that
    // wbTempRangeValid() accepts.
    int value = 0;
    if (m_kind == eScmosStandard)
        paGet(kvvin::kWhiteBalance, &value);
    return value;
}

bool KVSCMOSWIN::wbTempRangeValid()
{
    // Other kinds return from wbTempRange() without touching the values, so the -1 start makes
    // them invalid. The test is stricter than for gain: the minimum must be above 0 and a
    // single-value range is refused.
    int lo = -1, hi = -1, d = -1;
    wbTempRange(&lo, &hi, &d);
    return 0 < lo && lo < hi && validRange(lo, hi, d);
}

int KVSCMOSWIN::setWbRect(const QRectF& rect)
{
    // The conversion cuts off fractions, so 10.6 becomes 10.
    const int x = int(rect.x()), y = int(rect.y()), w = int(rect.width()), h = int(rect.height());
    switch (m_kind) {
    case eScmosSelector: {
        // Each edge is tried even when an earlier one failed.
        int r = selectorWrite(113, x);
        // This kind takes left, right, top and bottom edges. The far edges are summed before
        // cutting: x 10.6 with width 20.6 gives 31, where adding the cut values would give 30.
        // Failures are negative, so qMin keeps a failure from being hidden by a later success.
        r = qMin(r, selectorWrite(114, int(rect.x() + rect.width())));
        r = qMin(r, selectorWrite(115, y));
        return qMin(r, selectorWrite(116, int(rect.y() + rect.height())));
    }
    case eScmosRegister5:
    case eScmosRegister6: {
        // The register kinds take position and size instead of edges, in the order left, width,
        // top, height. All four writes are tried here too.
        int r = registerWrite(6, x);
        r = qMin(r, registerWrite(7, w));
        r = qMin(r, registerWrite(8, y));
        return qMin(r, registerWrite(10, h));
    }
    default: return kvvin::kNotImpl;
    }
}

// Colour.

int KVSCMOSWIN::hueRange(int* minimum, int* maximum, int* def)
{
    return m_kind == eScmosStandard ? paRange(kvvin::kHue, minimum, maximum, def) : kvvin::kNotImpl;
}

int KVSCMOSWIN::setHue(int value)
{
    return m_kind == eScmosStandard ? paSet(kvvin::kHue, value) : kvvin::kNotImpl;
}

int KVSCMOSWIN::saturationRange(int* minimum, int* maximum, int* def)
{
    // eScmosRegister5 has no case of its own and shares the standard property through the default
    // branch; contrast and gamma are split the same way.
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 15, 8); return 0;
    case eScmosRegister6: return registerRange(23, minimum, maximum, def);
    default: return paRange(kvvin::kSaturation, minimum, maximum, def);
    }
}

int KVSCMOSWIN::setSaturation(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(66, value);
    case eScmosRegister6: return registerWrite(23, value);
    default: return paSet(kvvin::kSaturation, value);
    }
}

int KVSCMOSWIN::brightnessRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosStandard: return paRange(kvvin::kBrightness, minimum, maximum, def);
    // This kind has a register for brightness because its brightness property already carries the
    // exposure time. The other register kind has no brightness control here, for that property is
    // taken there as well.
    case eScmosRegister6: return registerRange(26, minimum, maximum, def);
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setBrightness(int value)
{
    switch (m_kind) {
    case eScmosStandard: return paSet(kvvin::kBrightness, value);
    case eScmosRegister6: return registerWrite(26, value);
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::contrastRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 15, 8); return 0;
    // Contrast goes through a register here because the contrast property of this kind carries the
    // green gain.
    case eScmosRegister6: return registerRange(25, minimum, maximum, def);
    default: return paRange(kvvin::kContrast, minimum, maximum, def);
    }
}

int KVSCMOSWIN::setContrast(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(67, value);
    case eScmosRegister6: return registerWrite(25, value);
    default: return paSet(kvvin::kContrast, value);
    }
}

int KVSCMOSWIN::gammaRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 63, 32); return 0;
    case eScmosRegister6: return registerRange(24, minimum, maximum, def);
    default: return paRange(kvvin::kGamma, minimum, maximum, def);
    }
}

int KVSCMOSWIN::setGamma(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(72, value);
    case eScmosRegister6: return registerWrite(24, value);
    default: return paSet(kvvin::kGamma, value);
    }
}

// Mains frequency. The device index is 0 for 50 Hz, 1 for 60 Hz, 2 for
// none; the standard property counts 1 for 50 Hz, 2 for 60 Hz, 0 disabled.

int KVSCMOSWIN::powerFrequency()
{
    int value = 0;
    switch (m_kind) {
    case eScmosSelector:
    // Selector 6 holds the device index itself, so neither reading nor writing converts it.
    case eScmosRegister5: selectorRead(6, &value); return value;
    case eScmosRegister6:
        // Register 27 counts 1 for 50 Hz and 0 for 60 Hz: read back as written.
        registerRead(27, &value);
        // Values other than 0 and 1 pass through unchanged, so the index 2 that
        // setPowerFrequency() writes as 2 also reads back as 2.
        return value == 1 ? 0 : (value == 0 ? 1 : value);
    default: {
        if (!m_source)
            return 2;
        int r = kvvin::kFail;
        // The processing-amplifier property is preferred; the separate power-line control is asked
        // only when there is no such interface. With neither, r stays at kFail and the answer is
        // 2, for none.
        if (m_procAmp) {
            r = paGet(kvvin::kPowerLineFrequency, &value);
        } else if (std::shared_ptr<kvvin::PowerLineControl> line = m_source->powerLineControl()) {
            long v = 0;
            r = line->powerLineFrequency(&v);
            value = int(v);
        }
        if (r < 0)
            return 2;
        // A raw 1 becomes index 0, a raw 2 becomes index 1, and anything else, the disabled 0
        // included, becomes 2.
        return value == 1 ? 0 : (value == 2 ? 1 : 2);
    }
    }
}

int KVSCMOSWIN::setPowerFrequency(int index)
{
    switch (m_kind) {
    case eScmosSelector:
    case eScmosRegister5: return selectorWrite(6, index);
    // The inverse of the mapping in powerFrequency(): index 0 is written as 1 and index 1 as 0.
    // Change both together.
    case eScmosRegister6: return registerWrite(27, index == 0 ? 1 : (index == 1 ? 0 : index));
    default: {
        // Any index other than 0 or 1 is sent as 0, which disables the filter.
        const int value = index == 0 ? 1 : (index == 1 ? 2 : 0);
        if (m_procAmp)
            return paSet(kvvin::kPowerLineFrequency, value, kvvin::kFlagManual);
        if (m_source)
            if (std::shared_ptr<kvvin::PowerLineControl> line = m_source->powerLineControl())
                return line->setPowerLineFrequency(value, kvvin::kFlagManual);
        return kvvin::kFail;
    }
    }
}

int KVSCMOSWIN::setMonochrome(int mode)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(1, mode);
    case eScmosRegister6: return registerWrite(32, mode);
    default: return kvvin::kNotImpl;
    }
}

bool KVSCMOSWIN::canFlip(FlipDirection direction)
{
    int value = 0;
    switch (m_kind) {
    // Support is tested by reading, so asking does not alter the current flip.
    case eScmosSelector: return selectorRead(direction == FlipVertical ? 4 : 3, &value) >= 0;
    case eScmosRegister5:
    case eScmosRegister6: return registerRead(direction == FlipVertical ? 3 : 2, &value) >= 0;
    default:
        // A model whose sensor has no such flip is flipped in software.
        return m_xu && m_xu->hasFlip(direction == FlipVertical ? KVSCMOSXUWIN::TypeVFlip : KVSCMOSXUWIN::TypeHFlip);
    }
}

int KVSCMOSWIN::setFlip(FlipDirection direction, int on)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(direction == FlipVertical ? 4 : 3, on);
    case eScmosRegister5:
    // The register kinds get a strict 0 or 1, while the selector kind and the extension unit
    // receive the value as passed.
    case eScmosRegister6: return registerWrite(direction == FlipVertical ? 3 : 2, on ? 1 : 0);
    // Whether the model's sensor has this flip is not asked here; that is canFlip()'s part.
    default: return m_hasXu ? xuSet(direction == FlipVertical ? X::TypeVFlip : X::TypeHFlip, on) : kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::sharpnessRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 7, 3); return 0;
    case eScmosRegister5: return paRange(kvvin::kSharpness, minimum, maximum, def);
    // The sharpness property of this kind carries the blue gain, so the sharpness setting has its
    // own register. The other register kind packs blue into focus and can use the property
    // directly.
    case eScmosRegister6: return registerRange(22, minimum, maximum, def);
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setSharpness(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(65, value);
    case eScmosRegister5: return paSet(kvvin::kSharpness, value);
    case eScmosRegister6: return registerWrite(22, value);
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::denoiseRange(int* minimum, int* maximum, int* def)
{
    switch (m_kind) {
    case eScmosSelector: fixed(minimum, maximum, def, 0, 7, 5); return 0;
    // Both register kinds share register 5 for denoising, and setDenoise() writes the same one.
    // Standard devices have no such control.
    case eScmosRegister5:
    case eScmosRegister6: return registerRange(5, minimum, maximum, def);
    default: return kvvin::kNotImpl;
    }
}

int KVSCMOSWIN::setDenoise(int value)
{
    switch (m_kind) {
    case eScmosSelector: return selectorWrite(73, value);
    case eScmosRegister5:
    case eScmosRegister6: return registerWrite(5, value);
    default: return kvvin::kNotImpl;
    }
}
