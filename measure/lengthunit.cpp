/*
 * Scales lengths between pixels and physical units. pixelsToUnits multiplies by the pixelsPerMeter
 * result and unitsToPixels divides by it, so each undoes the other; a resolution they cannot use
 * returns the input unchanged.
 */
#include "measure/lengthunit.h"

#include <cmath>

#include "base/unithelpers.h"

double metreFactor(int unit)
{
    switch (unit) {
    case eUnitNanometre: return 1e9;
    case eUnitMicrometre: return 1e6;
    case eUnitMillimetre: return 1e3;
    case eUnitCentimetre: return 100.0;
    case eUnitMetre: return 1.0;
    case eUnitInch: return 1.0 / 0.0254;
    default: return 1.0;
    }
}

double pixelsToUnits(double pixels, double resolution, int unit)
{
    // The negated comparison also catches NaN, which a plain resolution <= 0 would let through.
    if (!(resolution > 0) || !std::isfinite(resolution))
        return pixels;
    return pixels * pixelsPerMeter(resolution, eLengthUnit(unit));
}

double unitsToPixels(double length, double resolution, int unit)
{
    if (!(resolution > 0) || !std::isfinite(resolution))
        return length;
    return length / pixelsPerMeter(resolution, eLengthUnit(unit));
}

double resolutionFromLine(double pixelLength, double actualLength, int unit)
{
    if (!(pixelLength > 0) || !(actualLength > 0) || !std::isfinite(pixelLength) || !std::isfinite(actualLength))
        return 0.0;
    // A line of 200 pixels over 2 mm gives 200 / 2 * 1e3 = 100000 pixels per metre.
    const double r = pixelLength / actualLength * metreFactor(unit);
    return std::isfinite(r) ? r : 0.0;
}

QStringList builtInMagnifications()
{
    return {QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"), QStringLiteral("40X"),
            QStringLiteral("100X")};
}
