/*
 * Binds the shared code to model J, whose flip has to change two registers, 0x101 first and then
 * 0x2106.
 */
#include "camera/scmos/sensorcamj.h"

int SensorCamJ::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::J, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamJ::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::J, type, value, kvvin::kNotImpl);
}

int SensorCamJ::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::J, type, out, kvvin::kNotImpl);
}

int SensorCamJ::flip(int type, bool on)
{
    const bool vertical = type == TypeVFlip;
    quint16 (*change)(quint16, bool) = vertical
        ? +[](quint16 old, bool v) { return quint16(v ? ((old & 3) | 2) : (old & 1)); }
        : +[](quint16 old, bool v) { return quint16(v ? ((old & 3) | 1) : (old & 2)); };
    const int r = updateReg16(0x101, change, on, nullptr);
    // 0x2106 is left alone when the first register fails.
    if (r < 0)
        return r;
    quint8 old = 0;
    if (readReg8(0x2106, &old) < 0)
        return readReg8(0x2106, &old);
    // The horizontal bit is inverted here: on clears bit 0 and off sets it, while vertical on sets
    // bit 1. From 1, vertical on gives 3, and horizontal on then gives 2.
    const quint8 value = vertical ? quint8(on ? (old | 2) : (old & 1)) : quint8(on ? (old & 2) : (old | 1));
    if (writeReg8(0x2106, value) < 0)
        return writeReg8(0x2106, value);
    return 0;
}
