#pragma once

class QImage;
class QString;

// Writes images as FITS files through CFITSIO: a primary image of BITPIX
// bits with one plane per channel (plane 1 red, 2 green, 3 blue for RGB
// input), rows in the order of the input rows. One stateless writer exists
// per process, created on first use.
class FitsWriter
{
public:
    static FitsWriter& instance();

    // path: the file name in UTF-8, taken literally (no CFITSIO file-name
    // syntax). pixels: `height` rows of `width` pixels of `channels` (1, 3 or
    // 4) interleaved elements of the BITPIX type (8 uint8, 16 int16, 32
    // int32, 64 int64, -32 float, -64 double; any other BITPIX writes uint8),
    // each row starting at a multiple of 4 bytes. An existing file is
    // replaced only with overwrite (the user confirmed it); otherwise the
    // call fails and leaves it alone. The file is made in memory and put in
    // place only whole: on failure a replaced file is as it was and no
    // partial file remains. CFITSIO's errors are reported on the standard
    // error stream. *error (when given) is why the file was not written
    // (empty on success and for arguments no file can be made of).
    bool writeFitsImage(const char* path, int width, int height, const void* pixels, int channels, int bitpix,
                        bool overwrite = false, QString* error = nullptr) const;

    // An image of any format as 8-bit planes: grey-scale images as one
    // plane, everything else as red, green and blue.
    bool writeImage(const QString& path, const QImage& image, bool overwrite = false,
                    QString* error = nullptr) const;

private:
    FitsWriter() = default;
};
