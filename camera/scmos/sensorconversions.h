#pragma once
// Unit conversions of the sCMOS models with extension units: gain in
// percent (100 = 1x) to the sensor's gain registers and back, exposure in
// microseconds to the control unit's exposure-timing bytes (or, for models E
// and F, to a line count register) and back. Reading is the exact inverse
// of writing: the value read, written again, gives the same registers.
// No device access here.

#include <QByteArray>
#include <QVector>

#include "camera/scmos/scmosdeviceids.h"

namespace SensorMath {

struct ModelRanges
{
    int expMin, expMax, expDef;
    int gainMin, gainMax, gainDef;
};
ModelRanges rangesOf(eSensorModel model);

// The gain registers as one code: A 0x350B; B and D coarse << 8 | fine
// (0x3E08, 0x3E09); C 0x3014; E and F 0x305E; G, H and J the 16-bit value
// split over two 8-bit registers. The percent is clamped to the model's range.
int gainToCode(eSensorModel model, int percent);
// The percent a code reads as; -1 for a code the model never writes
// (models B and D: an unknown coarse value).
int gainFromCode(eSensorModel model, int code);

// The exposure-timing bytes of the control unit (models A, B, C, D, G, H, J).
QByteArray exposureToTiming(eSensorModel model, int microseconds);
int exposureFromTiming(eSensorModel model, const QByteArray& timing);
int timingLength(eSensorModel model);

// Models E and F: the line count register from the line length register.
int exposureToLines(int microseconds, int lineLength);
int exposureFromLines(int lines, int lineLength);

// The longest exposure the model's registers hold (at most the model's
// range); models E and F need their line length register.
int exposureMax(eSensorModel model, int lineLength);
// Clamps to 0 .. exposureMax: longer times are not cut silently.
int clampExposure(eSensorModel model, int microseconds, int lineLength);

} // namespace SensorMath
