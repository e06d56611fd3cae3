#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model A: gain in one register (16 steps per 1x), exposure timing of 4 bytes, flips in 0x3820.
class SensorCamA : public KVSCMOSXUWIN
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
