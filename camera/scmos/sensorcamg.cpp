/*
 * Binds the shared code to model G, and flips by writing whole register values instead of changing
 * single bits.
 */
#include "camera/scmos/sensorcamg.h"

int SensorCamG::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::G, type, minimum, maximum, def, kvvin::kNotImpl);
}

int SensorCamG::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::G, type, value, kvvin::kNotImpl);
}

int SensorCamG::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::G, type, out, kvvin::kNotImpl);
}

int SensorCamG::flip(int type, bool on)
{
    // The register holds nothing but the switch value, so no read of the old value comes first.
    const quint16 v = on ? 1 : 0;
    if (type == TypeHFlip) {
        if (writeReg16(0x304E, v) < 0)
            return writeReg16(0x304E, v);
        return 0;
    }
    if (writeReg16(0x304F, v) < 0)
        return writeReg16(0x304F, v);
    // The vertical flip also needs this value in both 0x3081 and 0x3083; the horizontal flip
    // leaves them alone.
    const quint16 pad = on ? 254 : 2;
    if (writeReg16(0x3081, pad) < 0)
        return writeReg16(0x3081, pad);
    if (writeReg16(0x3083, pad) < 0)
        return writeReg16(0x3083, pad);
    return 0;
}
