#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model B: gain by coarse and fine registers, exposure timing of 3 bytes, flips in 0x3221 (model D too).
class SensorCamB : public KVSCMOSXUWIN
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
