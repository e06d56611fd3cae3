// Gain and exposure of the models with extension units, shared by the
// model classes.
#include "camera/scmos/kvscmosxuwin.h"

#include "camera/scmos/sensorconversions.h"

// A register access of a hook: repeated once on failure, and then the hook
// ends with the repetition's result.
#define KV_REG_ACCESS(expr)        \
    do {                           \
        if ((expr) < 0)            \
            return (expr);         \
    } while (0)

namespace {
struct GainRegs
{
    quint16 low;  // register of the low part (or the only register)
    quint16 high; // register of the high part, 0 for none
    bool highFirst; // B and D write the coarse (high) register first
};

GainRegs gainRegsOf(eSensorModel m)
{
    switch (m) {
    case eSensorModel::A: return {0x350B, 0, false};
    case eSensorModel::B:
    case eSensorModel::D: return {0x3E09, 0x3E08, true};
    case eSensorModel::C: return {0x3014, 0, false};
    case eSensorModel::E:
    case eSensorModel::F: return {0x305E, 0, false};
    case eSensorModel::G: return {0x30E8, 0x30E9, false};
    case eSensorModel::H: return {0x300A, 0x300B, false};
    case eSensorModel::J: return {0x205, 0x204, false};
    case eSensorModel::None: break;
    }
    return {0, 0, false};
}

constexpr int kSelTiming = 13;
constexpr quint16 kRegLineLength = 0x300C;
constexpr quint16 kRegLines = 0x3012;
} // namespace

// Types other than exposure and gain get otherResult and leave the three outputs untouched; a null
// output is skipped.
int KVSCMOSXUWIN::modelRangeOf(eSensorModel model, int type, int* minimum, int* maximum, int* def,
                               int otherResult)
{
    const SensorMath::ModelRanges r = SensorMath::rangesOf(model);
    int lo = 0, hi = 0, d = 0;
    if (type == TypeExposure) {
        int lineLength = 0;
        if (model == eSensorModel::E || model == eSensorModel::F) {
            quint16 h = 0;
            // On E and F the longest exposure is 65535 lines, so it depends on the current line
            // length: 2200 gives 65535 * 1100 * 1000 / 191325 = 376785 us instead of the table's
            // 1000000. A failed read leaves 0, and exposureMax then falls back to the table.
            if (readReg16(kRegLineLength, &h) >= 0)
                lineLength = h;
        }
        lo = r.expMin;
        hi = SensorMath::exposureMax(model, lineLength);
        d = r.expDef;
    } else if (type == TypeGain) {
        lo = r.gainMin;
        hi = r.gainMax;
        d = r.gainDef;
    } else {
        return otherResult;
    }
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (def)
        *def = d;
    return 0;
}

// gainToCode clamps the percentage to the model's range before coding it. On B, 250 percent
// becomes 0x0727: 0x07 goes to 0x3E08, then 0x27 to 0x3E09.
int KVSCMOSXUWIN::gainSet(eSensorModel model, int percent)
{
    const int code = SensorMath::gainToCode(model, percent);
    const GainRegs regs = gainRegsOf(model);
    // A lone register takes the whole 16-bit code, which E and F need because their codes carry
    // 0x2000 (250 percent is 0x2018).
    if (!regs.high) {
        KV_REG_ACCESS(writeReg16(regs.low, quint16(code)));
        return 0;
    }
    const quint16 lowPart = quint16(code & 0xFF), highPart = quint16(code >> 8);
    if (regs.highFirst) {
        KV_REG_ACCESS(writeReg16(regs.high, highPart));
        KV_REG_ACCESS(writeReg16(regs.low, lowPart));
        return 0;
    }
    KV_REG_ACCESS(writeReg16(regs.low, lowPart));
    KV_REG_ACCESS(writeReg16(regs.high, highPart));
    return 0;
}

int KVSCMOSXUWIN::gainGet(eSensorModel model, int* out)
{
    const GainRegs regs = gainRegsOf(model);
    quint16 low = 0, high = 0;
    if (regs.high && regs.highFirst)
        KV_REG_ACCESS(readReg16(regs.high, &high));
    KV_REG_ACCESS(readReg16(regs.low, &low));
    if (regs.high && !regs.highFirst)
        KV_REG_ACCESS(readReg16(regs.high, &high));
    const int code = regs.high ? int((high & 0xFF) << 8 | (low & 0xFF)) : int(low);
    // The result favours a percentage that writes the same code again, which need not be the one
    // set: 250 on B is stored as 0x0727 and reads back as 245.
    const int percent = SensorMath::gainFromCode(model, code);
    if (percent >= 0 && out)
        *out = percent; // an unknown coarse value leaves out alone
    return 0;
}

// The time is clamped to 0 up to the model's maximum and turned into register bytes: 10000 us on A
// is 243 lines, sent as 22 03 F3 00, which is the frame length 802 and then the lines, low byte
// first.
int KVSCMOSXUWIN::timingSet(eSensorModel model, int microseconds)
{
    return controlSet(kSelTiming, SensorMath::exposureToTiming(model, microseconds));
}

int KVSCMOSXUWIN::timingGet(eSensorModel model, int* out, bool retryRead)
{
    QByteArray b;
    // The length is measured on bytes built for a sample time, so it follows the layout timingSet
    // sends: 4 bytes for A and J, 3 for B and D, 5 for H, 6 for C and G.
    const int length = SensorMath::timingLength(model);
    int r = controlGet(kSelTiming, length, &b);
    if (r < 0 && retryRead)
        return controlGet(kSelTiming, length, &b);
    if (out)
        *out = SensorMath::exposureFromTiming(model, b);
    return r;
}

int KVSCMOSXUWIN::linesSet(int microseconds)
{
    // The count depends on the line length, so that is read first: 10000 us at 2200 is 10000 *
    // 191325 / (1100 * 1000) = 1739 lines. The clamp in exposureToLines keeps the count within 16
    // bits.
    quint16 lineLength = 0;
    KV_REG_ACCESS(readReg16(kRegLineLength, &lineLength));
    KV_REG_ACCESS(writeReg16(kRegLines, quint16(SensorMath::exposureToLines(microseconds, lineLength))));
    return 0;
}

int KVSCMOSXUWIN::linesGet(int* out)
{
    quint16 lines = 0, lineLength = 0;
    KV_REG_ACCESS(readReg16(kRegLines, &lines));
    KV_REG_ACCESS(readReg16(kRegLineLength, &lineLength));
    if (out)
        *out = SensorMath::exposureFromLines(lines, lineLength);
    return 0;
}

// The new value is worked out from the old one, so a failed read writes nothing and leaves
// *written as it was.
int KVSCMOSXUWIN::updateReg16(quint16 address, quint16 (*change)(quint16 old, bool on), bool on, quint16* written)
{
    quint16 old = 0;
    KV_REG_ACCESS(readReg16(address, &old));
    const quint16 value = change(old, on);
    // Stored before the write, so that the caller learns the value even when the write fails;
    // SensorCamE::flipBoth relies on this.
    if (written)
        *written = value;
    KV_REG_ACCESS(writeReg16(address, value));
    return 0;
}

int KVSCMOSXUWIN::flip(int, bool)
{
    return kvvin::kNotImpl;
}

int KVSCMOSXUWIN::modelSetOf(eSensorModel model, int type, int value, int otherResult)
{
    switch (type) {
    case TypeGain:
        return gainSet(model, value);
    case TypeExposure:
        return model == eSensorModel::E || model == eSensorModel::F ? linesSet(value) : timingSet(model, value);
    case TypeVFlip:
    case TypeHFlip:
        return flip(type, value != 0);
    default:
        return otherResult;
    }
}

// Flips have no read path here: they fall to the default and get otherResult without a register
// access.
int KVSCMOSXUWIN::modelGetOf(eSensorModel model, int type, int* out, int otherResult)
{
    switch (type) {
    case TypeGain:
        return gainGet(model, out);
    case TypeExposure:
        if (model == eSensorModel::E || model == eSensorModel::F)
            return linesGet(out);
        // Models B and D repeat a failed exposure read once.
        return timingGet(model, out, model == eSensorModel::B || model == eSensorModel::D);
    default:
        return otherResult;
    }
}
