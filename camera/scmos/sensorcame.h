#pragma once

#include "camera/scmos/kvscmosxuwin.h"

// Extension-unit conversions of sCMOS model E: fixed-point gain register, exposure as a line count of the line length, flips in 0x301D.
class SensorCamE : public KVSCMOSXUWIN
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
    int flipBoth(int type, bool on, bool copyAfterFailedWrite);
};
