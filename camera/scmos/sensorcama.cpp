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
    // Bit 2 flips vertically, bit 3 horizontally; bits 0 and 1 and the other
    // direction's bit stay as they are, so both directions together turn
    // the picture by half a turn.
    const bool vertical = type == TypeVFlip;
    quint16 (*change)(quint16, bool) = vertical
        ? +[](quint16 old, bool v) { return quint16((old & (3 | 8)) | (v ? 4 : 0)); }
        : +[](quint16 old, bool v) { return quint16((old & (3 | 4)) | (v ? 8 : 0)); };
    return updateReg16(0x3820, change, on, nullptr);
}
