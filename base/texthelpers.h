#pragma once

#include <QString>

// True when the text after the path's last "." is jpg, jpeg, png, tiff or tif
// in any letter case (the suffixes the image writer keeps measurements in).
// A path without a dot or whose only dot is its first character gives false.
bool isImageSuffix(const QString& path);

// Full-width forms U+FF01..U+FF5E become their ASCII characters and the
// ideographic space U+3000 a space; everything else is kept.
QString toHalfWidth(const QString& text);
