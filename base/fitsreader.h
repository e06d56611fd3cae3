#pragma once

#include <QImage>
#include <QString>

// Reads FITS images through CFITSIO into RGB888 images for the pages: a
// primary image of three planes becomes red, green and blue, a single plane
// (or a two-dimensional image) grey. FITS row 1 becomes the image's top row,
// the order in which FitsWriter stores rows. 8-bit data is taken as it
// stands; data of any other type is stretched from its smallest to its
// largest finite value onto 0..255.
class FitsReader
{
public:
    // The largest image accepted, in pixels (width times height).
    static constexpr qint64 kMaxPixels = qint64(1) << 28;

    // A null image when the file cannot be read as a FITS image; *error
    // (when given) then holds why.
    static QImage read(const QString& path, QString* error = nullptr);
};
