#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model C: logarithmic gain register, exposure timing of 6 bytes, flips in 0x3007.
class SensorCamC : public KVSCMOSXUWIN
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
