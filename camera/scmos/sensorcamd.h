#pragma once

#include "camera/scmos/sensorcamb.h"

// Extension-unit conversions of sCMOS model D: the same sensor registers
// and hooks as model B.
class SensorCamD : public SensorCamB
{
};
