/*
 * Converts calibration entries to pixels per metre, supplies unit texts and checks measuring
 * limits. The unit numbers 1 to 6 mean nm, µm, mm, cm, m and inch throughout; other numbers mean
 * pixels.
 */
#include "app/base/unithelpers.h"

#include "app/base/texttable.h"

// `p` is the length of one pixel in the given unit. With 0.5 and unit 2 (µm) the result is 1 /
// 0.0000005, or 2,000,000 pixels per metre. Zero, negative and NaN values give 1.0.
double pixelsPerMeter(double p, int unit)
{
    if (!(p > 0.0))
        return 1.0; // uncalibrated: lengths stay in pixels
    switch (unit) {
    case 1: return 1.0 / (p / 1e9);
    case 2: return 1.0 / (p / 1e6);
    case 3: return 1.0 / (p / 1000.0);
    case 4: return 1.0 / (p / 100.0);
    case 5: return 1.0 / p;
    case 6: return 1.0 / (p * 0.0254);
    default: return 1.0;
    }
}

QString unitSuffix(int unit)
{
    switch (unit) {
    case 1: return QStringLiteral("nm");
    case 2: return textById("ids_abbrum");
    case 3: return QStringLiteral("mm");
    case 4: return QStringLiteral("cm");
    case 5: return QStringLiteral("m");
    case 6: return QStringLiteral("inch");
    default: return QStringLiteral("px");
    }
}

// The entries follow the unit numbers from 1, so the entry at index 0 is unit 1.
QStringList physicalUnitEntries(const QString& gap)
{
    const QString open = gap + QStringLiteral("(");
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

// NaN and 0 are refused, as they fail the first comparison.
bool isPlausiblePixelLength(double pixels)
{
    return pixels > 0.0 && pixels <= kMaxPixelLength;
}
