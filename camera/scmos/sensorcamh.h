#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model H: gain by an inverse law over two registers, exposure timing of 5 bytes, vertical flip only.
class SensorCamH : public KVSCMOSXUWIN
{
public:
    // The sensor refuses the horizontal flip: the camera mirrors in software.
    bool hasFlip(int type) const override { return type == TypeVFlip; }

protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
