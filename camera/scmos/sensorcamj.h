#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model J: gain by an inverse law over two registers, exposure timing of 4 bytes, flips in 0x101 and 0x2106.
class SensorCamJ : public KVSCMOSXUWIN
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
