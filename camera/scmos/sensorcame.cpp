/*
 * Binds the shared code to model E, whose exposure goes through the line count registers, and
 * supplies a flip that keeps two registers in step.
 */
#include "camera/scmos/sensorcame.h"

int SensorCamE::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::E, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamE::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::E, type, value, kvvin::kNotImpl);
}

int SensorCamE::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::E, type, out, kvvin::kNotImpl);
}

int SensorCamE::flip(int type, bool on)
{
    return flipBoth(type, on, false);
}

int SensorCamE::flipBoth(int type, bool on, bool copyAfterFailedWrite)
{
    // 0x200 is vertical and 0x100 horizontal; the other direction's bit is kept and the rest
    // cleared.
    quint16 (*change)(quint16, bool) = type == TypeVFlip
        ? +[](quint16 old, bool v) { return quint16(v ? ((old & 0x300) | 0x200) : (old & 0x100)); }
        : +[](quint16 old, bool v) { return quint16(v ? ((old & 0x300) | 0x100) : (old & 0x200)); };
    quint16 written = 0;
    const int r = updateReg16(0x301D, change, on, &written);
    // The 8-bit copy of the flip bits follows the 16-bit register; model F
    // writes it also when the 16-bit write failed.
    if (r < 0 && !(copyAfterFailedWrite && written != 0))
        return r;
    // The shift moves the two flip bits down to bits 1 and 0: vertical on over 0x100 gives 0x300,
    // copied as 3.
    return writeReg8(0x2106, quint8(written >> 8));
}
