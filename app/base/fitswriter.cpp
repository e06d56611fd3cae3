/*
 * Writes pixel buffers and QImages as FITS files through cfitsio. writeImage() brings an image to
 * 8-bit grey or RGB and passes it to writeFitsImage(), which checks the arguments and picks the
 * file to write. writeNewFile() then splits the interleaved pixels into one plane per channel.
 * When a file is replaced, the data goes to a scratch file in the same folder, which is renamed
 * over the old one only after it was closed without error.
 */
#include "app/base/fitswriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <fitsio.h>

namespace {
struct ElementType
{
    int bitpix;
    int size;
    int dataType;
};

// Maps a FITS BITPIX value (negative for floating point) to the element size in bytes and the
// cfitsio type code. A value without a case is handled as 8-bit.
ElementType elementType(int bitpix)
{
    switch (bitpix) {
    case 16: return { 16, 2, TSHORT };
    case 32: return { 32, 4, TINT }; // TLONG is 8 bytes on 64-bit Linux; the element is 32-bit
    case 64: return { 64, 8, TLONGLONG };
    case -32: return { -32, 4, TFLOAT };
    case -64: return { -64, 8, TDOUBLE };
    default: return { 8, 1, TBYTE };
    }
}

// A free name beside `path` for writing before the file is replaced.
QByteArray scratchNameBeside(const QString& path)
{
    // The same folder keeps the later rename within one file system, where it can replace the old
    // file in one step.
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.fits-XXXXXX"));
    if (!tmp.open())
        return QByteArray();
    const QString name = tmp.fileName();
    tmp.close();
    tmp.remove(); // the FITS library creates the file itself
    return QFile::encodeName(name);
}

// Writes the whole file at `target`, which must not exist yet.
bool writeNewFile(const char* target, int width, int height, const uchar* pixels, int channels,
                  const ElementType& t, bool* created)
{
    int status = 0;
    fitsfile* f = nullptr;
    // Literal file name: no extended syntax, never replaces an existing file.
    fits_create_diskfile(&f, target, &status);
    if (!f)
        return false;
    *created = true;

    // A single channel gives a two-axis image; otherwise the channels become the third axis.
    long axes[3] = { width, height, channels };
    fits_create_img(f, t.bitpix, channels == 1 ? 2 : 3, axes, &status);

    const size_t count = size_t(width) * size_t(height);
    const size_t rowBytes = size_t(width) * size_t(channels) * size_t(t.size);
    // Rows start on 4-byte boundaries, as QImage lays them out. Five RGB pixels of 8 bits take 15
    // bytes, so the next row starts at byte 16.
    const size_t stride = (rowBytes + 3) / 4 * 4;
    try {
        std::vector<uchar> plane(count * size_t(t.size));
        for (int c = 0; c < channels && status == 0; ++c) {
            uchar* out = plane.data();
            for (int y = 0; y < height; ++y) {
                // Starts at channel c of the row's first pixel; the inner loop then steps over
                // whole pixels.
                const uchar* in = pixels + stride * size_t(y) + size_t(c) * size_t(t.size);
                for (int x = 0; x < width; ++x, out += t.size, in += size_t(channels) * size_t(t.size))
                    std::memcpy(out, in, size_t(t.size));
            }
            // cfitsio counts from 1, so plane c starts at pixel (1, 1, c + 1). A two-axis image
            // uses only the first two numbers.
            LONGLONG first[3] = { 1, 1, c + 1 };
            fits_write_pixll(f, t.dataType, first, LONGLONG(count), plane.data(), &status);
        }
    } catch (const std::bad_alloc&) {
        if (status == 0)
            status = MEMORY_ALLOCATION;
    }

    // Runs after a failure too, so the handle is released; an error while closing also makes the
    // result false.
    fits_close_file(f, &status);
    fits_report_error(stderr, status);
    return status == 0;
}
} // namespace

FitsWriter& FitsWriter::instance()
{
    static FitsWriter writer;
    return writer;
}

bool FitsWriter::writeFitsImage(const char* path, int width, int height, const void* pixels, int channels,
                                int bitpix, bool overwrite) const
{
    if (!pixels || !path || !*path || width <= 0 || height <= 0)
        return false;
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    const ElementType t = elementType(bitpix);
    const auto* data = static_cast<const uchar*>(pixels);

    const QString finalName = QString::fromUtf8(path);
    const QByteArray finalPath = QFile::encodeName(finalName);
    const bool replacing = overwrite && QFileInfo::exists(finalName);
    if (!overwrite && QFileInfo::exists(finalName))
        return false;

    // A replaced file is written beside it first, so a failed write keeps it.
    const QByteArray target = replacing ? scratchNameBeside(finalName) : finalPath;
    if (target.isEmpty())
        return false;

    bool created = false;
    bool ok = writeNewFile(target.constData(), width, height, data, channels, t, &created);
    if (ok && replacing && std::rename(target.constData(), finalPath.constData()) != 0)
        ok = false;
    // `created` limits the removal to a file this call made. A file that was already there is not
    // deleted.
    if (!ok && created)
        std::remove(target.constData());
    return ok;
}

bool FitsWriter::writeImage(const QString& path, const QImage& image, bool overwrite) const
{
    if (image.isNull())
        return false;
    const QByteArray utf8 = path.toUtf8();
    // Grey images give one plane. Other formats go through RGB888 and give three, losing any alpha
    // channel. Should a conversion fail, the null image has width 0 and writeFitsImage() refuses
    // it.
    if (image.format() == QImage::Format_Grayscale8 || (image.format() == QImage::Format_Indexed8 && image.isGrayscale())) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return writeFitsImage(utf8.constData(), grey.width(), grey.height(), grey.constBits(), 1, 8, overwrite);
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return writeFitsImage(utf8.constData(), rgb.width(), rgb.height(), rgb.constBits(), 3, 8, overwrite);
}
