/*
 * Binds the shared code to model H and flips vertically in the sensor.
 */
#include "camera/scmos/sensorcamh.h"

int SensorCamH::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::H, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamH::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::H, type, value, kvvin::kNotImpl);
}

int SensorCamH::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::H, type, out, kvvin::kNotImpl);
}

int SensorCamH::flip(int type, bool on)
{
    // Refused before any register access, in line with hasFlip.
    if (type == TypeHFlip)
        return kvvin::kNotImpl;
    // Bit 0 is the flip and bit 1 is kept: on turns 2 into 3.
    return updateReg16(0x301A, +[](quint16 old, bool v) { return quint16(v ? ((old & 3) | 1) : (old & 2)); }, on,
                       nullptr);
}
