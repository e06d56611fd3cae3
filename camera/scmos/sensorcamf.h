#pragma once

#include "camera/scmos/sensorcame.h"

// Extension-unit conversions of sCMOS model F: as model E; its hooks refuse other settings as invalid arguments.
class SensorCamF : public SensorCamE
{
protected:
    int modelRange(int type, int* minimum, int* maximum, int* def) override;
    int modelSet(int type, int value) override;
    int modelGet(int type, int* out) override;

    int flip(int type, bool on) override;
};
