#pragma once

#include <QString>

// The text of a measured value (a length, an area, an angle, ...) wherever
// it is shown or written: the canvas labels, the results table, the property
// dialog and the CSV export. Fixed notation with "." as the decimal point,
// whatever the locale, and no digit grouping. Two decimals, unless those
// keep fewer than three significant digits: such a value (below 1, but not
// 0) shows three significant digits, so a small area in mm² or a length in
// metres still reads as a number (0.000707, 0.0104, 0.500). 0 reads "0.00";
// a value that is not finite reads as its two-decimal form ("inf", "nan").
QString measuredValueText(double value);
