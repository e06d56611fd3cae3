#include "base/fitswriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <fitsio.h>

#include "base/fitsstatus.h"
#include "base/texttable.h"
#include "base/wholefilewriter.h"

namespace {
struct ElementType
{
    int bitpix;
    int size;
    int dataType;
};

ElementType elementType(int bitpix)
{
    switch (bitpix) {
    case SHORT_IMG: return { SHORT_IMG, 2, TSHORT };
    case LONG_IMG: return { LONG_IMG, 4, TINT }; // TLONG is 8 bytes on 64-bit Linux; the element is 32-bit
    case LONGLONG_IMG: return { LONGLONG_IMG, 8, TLONGLONG };
    case FLOAT_IMG: return { FLOAT_IMG, 4, TFLOAT };
    case DOUBLE_IMG: return { DOUBLE_IMG, 8, TDOUBLE };
    default: return { BYTE_IMG, 1, TBYTE };
    }
}

// The whole file, built in memory by CFITSIO: its bytes are the start of
// the buffer, which is freed with the object.
struct EncodedFile
{
    void* buffer = nullptr;
    size_t size = 0;

    EncodedFile() = default;
    EncodedFile(const EncodedFile&) = delete;
    EncodedFile& operator=(const EncodedFile&) = delete;
    ~EncodedFile() { std::free(buffer); }
};

// Fills *out with the file; the status of the sequence (0: success).
int encodeFile(EncodedFile* out, int width, int height, const uchar* pixels, int channels, const ElementType& t)
{
    const size_t count = size_t(width) * size_t(height);
    const size_t rowBytes = size_t(width) * size_t(channels) * size_t(t.size);
    const size_t stride = (rowBytes + 3) / 4 * 4;
    // Header and data in blocks of 2880 bytes: room for the whole file, so
    // the buffer need not grow.
    size_t size = (count * size_t(channels) * size_t(t.size) + 2 * 2880 + 2879) / 2880 * 2880;
    void* buffer = std::malloc(size);
    if (!buffer)
        return MEMORY_ALLOCATION;

    int status = 0;
    fitsfile* f = nullptr;
    fits_create_memfile(&f, &buffer, &size, 2880, std::realloc, &status);
    if (!f) {
        std::free(buffer);
        return status ? status : MEMORY_ALLOCATION;
    }
    long axes[3] = { width, height, channels };
    fits_create_img(f, t.bitpix, channels == 1 ? 2 : 3, axes, &status);
    try {
        std::vector<uchar> plane(count * size_t(t.size));
        for (int c = 0; c < channels && status == 0; ++c) {
            uchar* o = plane.data();
            for (int y = 0; y < height; ++y) {
                const uchar* in = pixels + stride * size_t(y) + size_t(c) * size_t(t.size);
                for (int x = 0; x < width; ++x, o += t.size, in += size_t(channels) * size_t(t.size))
                    std::memcpy(o, in, size_t(t.size));
            }
            LONGLONG first[3] = { 1, 1, c + 1 };
            fits_write_pixll(f, t.dataType, first, LONGLONG(count), plane.data(), &status);
        }
    } catch (const std::bad_alloc&) {
        if (status == 0)
            status = MEMORY_ALLOCATION;
    }
    // The file ends with its one data unit; the buffer may be larger, and
    // stays ours after the close (CFITSIO may have moved it).
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(f, &headStart, &dataStart, &dataEnd, &status);
    fits_close_file(f, &status);
    out->buffer = buffer;
    if (status == 0 && (dataEnd <= 0 || size_t(dataEnd) > size))
        status = FILE_NOT_CREATED;
    if (status == 0)
        out->size = size_t(dataEnd);
    return status;
}
} // namespace

FitsWriter& FitsWriter::instance()
{
    static FitsWriter writer;
    return writer;
}

bool FitsWriter::writeFitsImage(const char* path, int width, int height, const void* pixels, int channels,
                                int bitpix, bool overwrite, QString* error) const
{
    if (error)
        error->clear();
    if (!pixels || !path || !*path || width <= 0 || height <= 0)
        return false;
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    // The file's size must fit the one write.
    const ElementType t = elementType(bitpix);
    if (double(width) * height * channels * t.size > double(std::numeric_limits<int>::max()) - 3 * 2880)
        return false;

    const QString name = QString::fromUtf8(path);
    if (!overwrite && QFileInfo::exists(name)) {
        if (error)
            *error = textById("ids_fileexists");
        return false;
    }

    EncodedFile file;
    const int status = encodeFile(&file, width, height, static_cast<const uchar*>(pixels), channels, t);
    fits_report_error(stderr, status);
    if (status != 0) {
        if (error)
            *error = fitsStatusText(status);
        return false;
    }
    // Written beside the file straight from CFITSIO's buffer and put in its
    // place only whole, so a failed write keeps a file that was there and
    // leaves nothing new.
    const QString reason = WholeFileWriter::put(name, static_cast<const char*>(file.buffer), qint64(file.size)).reason;
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool FitsWriter::writeImage(const QString& path, const QImage& image, bool overwrite, QString* error) const
{
    if (error)
        error->clear();
    if (image.isNull())
        return false;
    const QByteArray utf8 = path.toUtf8();
    if (image.format() == QImage::Format_Grayscale8 || (image.format() == QImage::Format_Indexed8 && image.isGrayscale())) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return writeFitsImage(utf8.constData(), grey.width(), grey.height(), grey.constBits(), 1, 8, overwrite, error);
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return writeFitsImage(utf8.constData(), rgb.width(), rgb.height(), rgb.constBits(), 3, 8, overwrite, error);
}
