#pragma once

#include <QString>
#include <QStringList>

// Length of one pixel in a unit (1 nm, 2 um, 3 mm, 4 cm, 5 m, 6 inch) for a
// calibration of `value` pixels per metre; the conversion is its own inverse.
// Pixels (0), any other unit and a value of 0 or below give 1.
double pixelsPerMeter(double value, int unit);

// The label suffix of a unit: "nm", micrometre text, "mm", "cm", "m", "inch", else "px".
QString unitSuffix(int unit);

// The combo texts of the physical units 1 to 6 in code order, e.g.
// "Micrometer(um)"; `gap` stands between the name and its abbreviation.
QStringList physicalUnitEntries(const QString& gap = QString());
