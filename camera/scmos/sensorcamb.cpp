/*
 * Binds the shared range, set and get code to model B, and supplies the flip that modelSetOf calls
 * back.
 */
#include "camera/scmos/sensorcamb.h"

int SensorCamB::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::B, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamB::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::B, type, value, kvvin::kNotImpl);
}

int SensorCamB::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::B, type, out, kvvin::kNotImpl);
}

int SensorCamB::flip(int type, bool on)
{
    // Each direction owns two bits and keeps the rest of the low byte: vertical on turns 0x06 into
    // 0x66, and off gives 0x06 again.
    quint16 (*change)(quint16, bool) = type == TypeVFlip
        ? +[](quint16 old, bool v) { return quint16(v ? ((old & 0xFF) | 0x60) : (old & 0x9F)); }
        : +[](quint16 old, bool v) { return quint16(v ? ((old & 0xFF) | 0x06) : (old & 0xF9)); };
    return updateReg16(0x3221, change, on, nullptr);
}
