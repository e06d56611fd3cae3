/*
 * Turns a FITS image into a displayable picture in stages: open the file and check its header,
 * scan the values for their range, then read them again and scale them to bytes. The scan is
 * skipped for 8-bit data. One status variable runs through the CFITSIO calls, and the first
 * failing step ends the read with a null image and a reason. Rows are read one at a time as
 * doubles, so one conversion serves each element type.
 */
#include "base/fitsreader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include <QFile>

#include <fitsio.h>

#include "base/fitsstatus.h"

namespace {
// Closes the file on each way out of read(), early returns included; its own status variable keeps
// a close error apart from the reported one.
struct FitsFile
{
    fitsfile* f = nullptr;
    ~FitsFile()
    {
        if (f) {
            int status = 0;
            fits_close_file(f, &status);
        }
    }
};

QImage fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return QImage();
}
} // namespace

QImage FitsReader::read(const QString& path, QString* error)
{
    FitsFile file;
    int status = 0;
    // Literal file name: no extended file-name syntax.
    const QByteArray name = QFile::encodeName(path);
    fits_open_diskfile(&file.f, name.constData(), READONLY, &status);
    if (status || !file.f) {
        file.f = nullptr;
        return fail(error, fitsStatusText(status));
    }

    int bitpix = 0;
    int naxis = 0;
    long axes[3] = { 0, 0, 0 };
    fits_get_img_param(file.f, 3, &bitpix, &naxis, axes, &status);
    if (status)
        return fail(error, fitsStatusText(status));
    if (naxis < 2 || naxis > 3)
        return fail(error, QStringLiteral("not a two-dimensional image"));
    const long width = axes[0];
    const long height = axes[1];
    const long planesInFile = naxis == 3 ? axes[2] : 1;
    if (width <= 0 || height <= 0 || planesInFile <= 0)
        return fail(error, QStringLiteral("empty image"));
    // Each side stays below 2^29, so the 64-bit product cannot overflow and the casts to int
    // further down lose nothing.
    if (width > std::numeric_limits<int>::max() / 4 || height > std::numeric_limits<int>::max() / 4
        || qint64(width) * qint64(height) > kMaxPixels)
        return fail(error, QStringLiteral("image too large"));
    // A file of two planes is read as grey from its first; with four or more, those past the third
    // are ignored.
    const int planes = planesInFile >= 3 ? 3 : 1;
    // The pixels the header announces must be in the file: a short file
    // with a large header would otherwise cost a whole image of memory.
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(file.f, &headStart, &dataStart, &dataEnd, &status);
    if (status)
        return fail(error, fitsStatusText(status));
    // BITPIX is negative for floating-point types, hence abs: 100 x 50 pixels in three planes of
    // -32 need 60000 bytes.
    const qint64 needed = qint64(width) * qint64(height) * planes * (std::abs(bitpix) / 8);
    if (dataStart + needed > file.f->Fptr->logfilesize)
        return fail(error, QStringLiteral("the file ends before its image"));

    QImage image(int(width), int(height), QImage::Format_RGB888);
    if (image.isNull())
        return fail(error, QStringLiteral("out of memory"));

    std::vector<double> row;
    try {
        row.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return fail(error, QStringLiteral("out of memory"));
    }

    const auto readRow = [&](int plane, long y) {
        // CFITSIO counts columns, rows and planes from 1. Undefined pixels come back as NaN, which
        // both passes treat as not finite.
        LONGLONG first[3] = { 1, y + 1, plane + 1 };
        double nan = std::numeric_limits<double>::quiet_NaN();
        int anyNull = 0;
        fits_read_pixll(file.f, TDOUBLE, first, LONGLONG(width), &nan, row.data(), &anyNull, &status);
        return status == 0;
    };

    // Every plane shares one stretch, so colours keep their balance.
    double lo = 0.0;
    double hi = 255.0;
    if (bitpix != BYTE_IMG) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (int c = 0; c < planes; ++c) {
            for (long y = 0; y < height; ++y) {
                if (!readRow(c, y))
                    return fail(error, fitsStatusText(status));
                for (double v : row) {
                    if (std::isfinite(v)) {
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
            }
        }
        if (!(lo <= hi)) { // no finite value at all
            lo = 0.0;
            hi = 1.0;
        }
    }
    // A stretched image with a single value gets span 1 instead of a division by zero, and turns
    // out black.
    const double span = hi > lo ? hi - lo : 1.0;

    for (int c = 0; c < planes; ++c) {
        for (long y = 0; y < height; ++y) {
            if (!readRow(c, y))
                return fail(error, fitsStatusText(status));
            uchar* out = image.scanLine(int(y));
            for (long x = 0; x < width; ++x) {
                const double v = row[size_t(x)];
                // With values from 100 to 1100, 600 gives 127.5, which is rounded to 128; NaN and
                // infinities become 0.
                double g = std::isfinite(v) ? (v - lo) * 255.0 / span : 0.0;
                g = g < 0.0 ? 0.0 : (g > 255.0 ? 255.0 : g);
                const auto byte = uchar(std::lround(g));
                if (planes == 1) {
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = byte;
                } else {
                    out[3 * x + c] = byte;
                }
            }
        }
    }
    return image;
}
