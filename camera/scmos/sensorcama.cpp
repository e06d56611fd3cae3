#include "camera/scmos/sensorcama.h"

int SensorCamA::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::A, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamA::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::A, type, value, kvvin::kNotImpl);
}

int SensorCamA::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::A, type, out, kvvin::kNotImpl);
}

int SensorCamA::flip(int type, bool on)
{
    // Only bits 0 and 1 of the old value stay: one direction clears the other's bit.
    const bool vertical = type == TypeVFlip;
    quint16 (*change)(quint16, bool) = vertical
        ? +[](quint16 old, bool v) { return quint16((old & 3) | (v ? 4 : 0)); }
        : +[](quint16 old, bool v) { return quint16((old & 3) | (v ? 8 : 0)); };
    return updateReg16(0x3820, change, on, nullptr);
}
