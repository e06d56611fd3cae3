/*
 * Turns a calibration into the length of a pixel, labels the length units and checks calibrations
 * and lengths against their limits. The micrometre sign and the unit names come from the text
 * table, so they are empty until it is loaded.
 */
#include "base/unithelpers.h"

#include "base/texttable.h"

double pixelsPerMeter(double p, eLengthUnit unit)
{
    // Written as a negation so that NaN ends here too.
    if (!(p > 0.0))
        return 1.0; // uncalibrated: lengths stay in pixels
    switch (unit) {
    case eUnitNanometre: return 1.0 / (p / 1e9);
    // 200000 pixels per metre give 1 / 0.2 = 5 micrometres per pixel, and 5 gives 200000 back.
    case eUnitMicrometre: return 1.0 / (p / 1e6);
    case eUnitMillimetre: return 1.0 / (p / 1000.0);
    case eUnitCentimetre: return 1.0 / (p / 100.0);
    case eUnitMetre: return 1.0 / p;
    case eUnitInch: return 1.0 / (p * 0.0254);
    default: return 1.0;
    }
}

QString unitSuffix(eLengthUnit unit)
{
    switch (unit) {
    case eUnitNanometre: return QStringLiteral("nm");
    case eUnitMicrometre: return textById("ids_abbrum");
    case eUnitMillimetre: return QStringLiteral("mm");
    case eUnitCentimetre: return QStringLiteral("cm");
    case eUnitMetre: return QStringLiteral("m");
    case eUnitInch: return QStringLiteral("inch");
    default: return QStringLiteral("px");
    }
}

QStringList physicalUnitEntries(const QString& gap)
{
    const QString open = gap + QStringLiteral("(");
    // The order must follow eLengthUnit from nanometre on, as an entry's index is its code minus
    // one.
    return {
        textById("ids_nm") + open + QStringLiteral("nm)"),
        textById("ids_um") + open + textById("ids_abbrum") + QStringLiteral(")"),
        textById("ids_mm") + open + QStringLiteral("mm)"),
        textById("ids_cm") + open + QStringLiteral("cm)"),
        textById("ids_m") + open + QStringLiteral("m)"),
        textById("ids_in") + open + QStringLiteral("in)"),
    };
}

bool isPlausibleResolution(double pixelsPerMetre)
{
    // NaN fails both comparisons.
    return pixelsPerMetre >= kMinPixelsPerMetre && pixelsPerMetre <= kMaxPixelsPerMetre;
}

bool isPlausiblePixelLength(double pixels)
{
    // NaN fails the first comparison, infinity the second.
    return pixels > 0.0 && pixels <= kMaxPixelLength;
}
