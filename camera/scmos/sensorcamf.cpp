/*
 * Runs model E's flip and the shared code under model F, with kInvalidArg for unhandled types.
 */
#include "camera/scmos/sensorcamf.h"

int SensorCamF::modelRange(int type, int* minimum, int* maximum, int* def)
{
    return modelRangeOf(eSensorModel::F, type, minimum, maximum, def, kvvin::kInvalidArg);
}

int SensorCamF::modelSet(int type, int value)
{
    return modelSetOf(eSensorModel::F, type, value, kvvin::kInvalidArg);
}

int SensorCamF::modelGet(int type, int* out)
{
    return modelGetOf(eSensorModel::F, type, out, kvvin::kInvalidArg);
}

int SensorCamF::flip(int type, bool on)
{
    // After a failed 16-bit write the copy's result may be what is returned.
    return flipBoth(type, on, true);
}
