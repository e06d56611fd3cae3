// The paths from an sCMOS device operation to the hardware: the standard
// proc-amp and camera-control properties, the kind-4 selectors, the kind-5
// and kind-6 registers behind roll and zoom, and the extension units.
#include "camera/scmos/kvscmoswin.h"

#include "base/timehelpers.h"
#include "camera/scmos/kvscmosxuwin.h"

namespace {
// Milliseconds waited before each step of a register access; viaGet() and viaSet() take their
// pause from the caller instead.
constexpr int kPauseMs = 2;

// Null outputs are skipped, so a caller can ask for just one of the three values.
void fill(int* minimum, int* maximum, int* def, long lo, long hi, long d)
{
    if (minimum)
        *minimum = int(lo);
    if (maximum)
        *maximum = int(hi);
    if (def)
        *def = int(d);
}
} // namespace

// On failure the output keeps its old value, so callers should initialise it. The flags are read
// because the call returns them, then dropped.
int KVSCMOSWIN::paGet(long property, int* value)
{
    if (!m_procAmp)
        return kvvin::kFail;
    long v = 0, flags = 0;
    const int r = m_procAmp->get(property, &v, &flags);
    if (r >= 0 && value)
        *value = int(v);
    return r;
}

// The interface exists only between buildSource() and releaseAll(); outside that time the result
// is kFail.
int KVSCMOSWIN::paSet(long property, int value, long flags)
{
    return m_procAmp ? m_procAmp->set(property, value, flags) : kvvin::kFail;
}

// The outputs, including caps, are written only when the query succeeds.
int KVSCMOSWIN::paRange(long property, int* minimum, int* maximum, int* def, long* caps)
{
    if (!m_procAmp)
        return kvvin::kFail;
    kvvin::Range range;
    const int r = m_procAmp->range(property, &range);
    if (r >= 0) {
        fill(minimum, maximum, def, range.min, range.max, range.def);
        if (caps)
            *caps = range.caps;
    }
    return r;
}

// Follows the same rules as paGet(), on the camera-control interface.
int KVSCMOSWIN::ccGet(long property, int* value)
{
    if (!m_cameraControl)
        return kvvin::kFail;
    long v = 0, flags = 0;
    const int r = m_cameraControl->get(property, &v, &flags);
    if (r >= 0 && value)
        *value = int(v);
    return r;
}

int KVSCMOSWIN::ccSet(long property, int value, long flags)
{
    return m_cameraControl ? m_cameraControl->set(property, value, flags) : kvvin::kFail;
}

int KVSCMOSWIN::ccRange(long property, int* minimum, int* maximum, int* def)
{
    if (!m_cameraControl)
        return kvvin::kFail;
    kvvin::Range range;
    const int r = m_cameraControl->range(property, &range);
    if (r >= 0)
        fill(minimum, maximum, def, range.min, range.max, range.def);
    return r;
}

// Kind 4: a selector written through gamma, the value through hue.
int KVSCMOSWIN::selectorWrite(int selector, int value)
{
    // The selector must go first because hue then stands for the selected item. If selecting
    // fails, the value is not sent, as it could land on the item selected before.
    const int r = paSet(kvvin::kGamma, selector, 0);
    if (r < 0)
        return r;
    return paSet(kvvin::kHue, value, 0);
}

int KVSCMOSWIN::selectorRead(int selector, int* value)
{
    // Even a read writes to the device: the selector stays changed afterwards, so each access
    // selects again.
    const int r = paSet(kvvin::kGamma, selector, 0);
    if (r < 0)
        return r;
    return paGet(kvvin::kHue, value);
}

// Kinds 5 and 6: a register selected through roll, its value through zoom.
int KVSCMOSWIN::registerWrite(int reg, int value)
{
    sleepMs(kPauseMs);
    // Zoom acts on the register that roll selected last, so the two writes must stay together and
    // in this order.
    const int r = ccSet(kvvin::kRoll, reg, kvvin::kFlagManual);
    if (r < 0)
        return r;
    sleepMs(kPauseMs);
    return ccSet(kvvin::kZoom, value, kvvin::kFlagManual);
}

int KVSCMOSWIN::registerRead(int reg, int* value)
{
    sleepMs(kPauseMs);
    // Selecting for a read passes flags 0, while registerWrite() selects with kFlagManual.
    const int r = ccSet(kvvin::kRoll, reg, 0);
    if (r < 0)
        return r;
    sleepMs(kPauseMs);
    return ccGet(kvvin::kZoom, value);
}

// Reaches proc-amp properties through the camera-control interface, a separate route from
// m_procAmp. Null when there is no camera control.
std::shared_ptr<kvvin::ProcAmp> KVSCMOSWIN::procAmpViaControl()
{
    return m_cameraControl ? m_cameraControl->procAmp() : nullptr;
}

// Selects the register, then reads its limits through borrowed properties: hue gives the minimum
// and the digital multiplier the maximum. Outputs are filled along the way, so a late failure can
// leave the minimum and maximum already written.
int KVSCMOSWIN::registerRange(int reg, int* minimum, int* maximum, int* def)
{
    sleepMs(kPauseMs);
    int r = ccSet(kvvin::kRoll, reg, 0);
    if (r < 0)
        return r;
    std::shared_ptr<kvvin::ProcAmp> pa = procAmpViaControl();
    if (!pa)
        return kvvin::kNoInterface;
    long lo = 0, hi = 0, d = 0, flags = 0;
    sleepMs(kPauseMs);
    r = pa->get(kvvin::kHue, &lo, &flags);
    if (r < 0)
        return r;
    if (minimum)
        *minimum = int(lo);
    sleepMs(kPauseMs);
    r = pa->get(kvvin::kDigitalMultiplier, &hi, &flags);
    if (r < 0)
        return r;
    if (maximum)
        *maximum = int(hi);
    sleepMs(kPauseMs);
    r = pa->get(kvvin::kWhiteBalanceComponent, &d, &flags);
    // The default has two possible sources. The second is tried only when the first fails, and its
    // result then becomes the return value.
    if (r < 0) {
        sleepMs(kPauseMs);
        r = pa->get(kvvin::kDigitalMultiplierLimit, &d, &flags);
    }
    if (r >= 0 && def)
        *def = int(d);
    return r;
}

// Leaves the output untouched on failure, as paGet() does, but reports a missing interface as
// kNoInterface instead of kFail.
int KVSCMOSWIN::viaGet(long property, int* value, int pauseMs)
{
    std::shared_ptr<kvvin::ProcAmp> pa = procAmpViaControl();
    if (!pa)
        return kvvin::kNoInterface;
    sleepMs(pauseMs);
    long v = 0, flags = 0;
    const int r = pa->get(property, &v, &flags);
    if (r >= 0 && value)
        *value = int(v);
    return r;
}

int KVSCMOSWIN::viaSet(long property, int value, long flags, int pauseMs)
{
    std::shared_ptr<kvvin::ProcAmp> pa = procAmpViaControl();
    if (!pa)
        return kvvin::kNoInterface;
    sleepMs(pauseMs);
    return pa->set(property, value, flags);
}

// Uses the fixed pause, unlike viaGet() and viaSet().
int KVSCMOSWIN::viaRange(long property, int* minimum, int* maximum, int* def)
{
    std::shared_ptr<kvvin::ProcAmp> pa = procAmpViaControl();
    if (!pa)
        return kvvin::kNoInterface;
    sleepMs(kPauseMs);
    kvvin::Range range;
    const int r = pa->range(property, &range);
    if (r >= 0)
        fill(minimum, maximum, def, range.min, range.max, range.def);
    return r;
}

// Writes the register's own value back. If the read fails nothing is written, so the initial 0
// never reaches the device.
void KVSCMOSWIN::reapplyRegister10()
{
    int value = 0;
    if (registerRead(10, &value) >= 0)
        registerWrite(10, value);
}

// Without an extension unit the result is kFail and the outputs are not touched.
int KVSCMOSWIN::xuRange(int type, int* minimum, int* maximum, int* def)
{
    return m_xu ? m_xu->range(type, minimum, maximum, def) : kvvin::kFail;
}

int KVSCMOSWIN::xuSet(int type, int value)
{
    return m_xu ? m_xu->set(type, value) : kvvin::kFail;
}

// Returns the value itself, not a result code; 0 is also the answer when there is no extension
// unit.
int KVSCMOSWIN::xuGet(int type)
{
    int value = 0;
    if (m_xu)
        m_xu->get(type, &value);
    return value;
}
