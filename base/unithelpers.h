#pragma once

#include <QString>
#include <QStringList>

// The one numbering of length units: stored units, the unit combos of the
// measurement tool bar and the scale-bar dialog (index = code) and, minus
// one, the six-entry combos of the calibration dialogs.
enum eLengthUnit : int
{
    eUnitPixel = 0,
    eUnitNanometre = 1,
    eUnitMicrometre = 2,
    eUnitMillimetre = 3,
    eUnitCentimetre = 4,
    eUnitMetre = 5,
    eUnitInch = 6,
};

// Length of one pixel in a physical unit for a calibration of `value`
// pixels per metre; the conversion is its own inverse. Pixels, any other
// unit and a value of 0 or below give 1.
double pixelsPerMeter(double value, eLengthUnit unit);

// The label suffix of a unit: "nm", micrometre text, "mm", "cm", "m", "inch", else "px".
QString unitSuffix(eLengthUnit unit);

// The combo texts of the physical units (nanometre to inch) in code order, e.g.
// "Micrometer(um)"; `gap` stands between the name and its abbreviation.
QStringList physicalUnitEntries(const QString& gap = QString());

// The calibrations a microscope can have, in pixels per metre: from one
// pixel per metre (a macro lens on a large sensor is far finer) to one
// pixel per picometre (beyond any optical resolution). Every resolution
// taken from a file, the settings or a dialog lies in this range.
constexpr double kMinPixelsPerMetre = 1.0;
constexpr double kMaxPixelsPerMetre = 1e12;
// The longest length kept in image pixels (a scale bar): the side of the
// largest image a page holds, stitched mosaics included; stored points lie
// within the same distance of the origin.
constexpr double kMaxPixelLength = 1e6;

// True for a finite resolution within [kMinPixelsPerMetre, kMaxPixelsPerMetre].
bool isPlausibleResolution(double pixelsPerMetre);
// True for a finite length above 0 and up to kMaxPixelLength.
bool isPlausiblePixelLength(double pixels);
