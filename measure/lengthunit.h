#pragma once

#include <QStringList>

#include "base/unithelpers.h" // eLengthUnit

// Units per metre of a unit; 1 for pixels and any code outside 1 to 6.
double metreFactor(int unit);

// A pixel measure in a unit under a resolution (pixels per metre); stays
// in pixels when the resolution is not above 0 or the unit is not physical.
double pixelsToUnits(double pixels, double resolution, int unit);
// A physical length in pixels (the scale bar); a unit code of 0 takes the
// length as pixels.
double unitsToPixels(double length, double resolution, int unit);
// Pixels per metre of a line of pixelLength over a known actualLength in a
// unit; 0 (uncalibrated) when either length is not a positive number.
double resolutionFromLine(double pixelLength, double actualLength, int unit);

// The ready magnification names of the calibration dialogs.
QStringList builtInMagnifications();
