/*
 * Binds the shared range, set and get code to model C, and supplies the flip that modelSetOf calls
 * back.
 */
#include "camera/scmos/sensorcamc.h"

int SensorCamC::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::C, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamC::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::C, type, value, kvvin::kNotImpl);
}

int SensorCamC::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::C, type, out, kvvin::kNotImpl);
}

int SensorCamC::flip(int type, bool on)
{
    // Bit 0 is vertical and bit 1 horizontal; the other direction's bit is kept and higher bits
    // are cleared, so vertical on turns 2 into 3.
    quint16 (*change)(quint16, bool) = type == TypeVFlip
        ? +[](quint16 old, bool v) { return quint16(v ? ((old & 3) | 1) : (old & 2)); }
        : +[](quint16 old, bool v) { return quint16(v ? ((old & 3) | 2) : (old & 1)); };
    return updateReg16(0x3007, change, on, nullptr);
}
