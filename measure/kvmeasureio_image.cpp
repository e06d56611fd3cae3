// Whole image saves: the pixels encoded in memory, the measurement block put
// into their Exif data and read back, then one write beside the target that
// replaces it only when complete.
#include "measure/kvmeasureio.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <exiv2/exiv2.hpp>
#include <memory>

#include "base/wholefilewriter.h"
#include "measure/kvshape.h"

namespace {
// The image library's format name for a file suffix; empty when the suffix
// names none (the library then cannot write the file).
QByteArray formatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QByteArrayLiteral("jpg");
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return QByteArrayLiteral("tif");
    const QByteArray name = suffix.toLatin1();
    return QImageWriter::supportedImageFormats().contains(name) ? name : QByteArray();
}

// Puts value into the Exif data of the encoded file in bytes. False when
// the library refuses the file or fails.
bool insertTag(QByteArray* bytes, const QByteArray& value)
{
    try {
        std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes->constData()), long(bytes->size())).release());
        if (!image.get())
            return false;
        Exiv2::ExifData exif;
        Exiv2::DataValue data(Exiv2::undefined);
        if (data.read(reinterpret_cast<const Exiv2::byte*>(value.constData()), long(value.size()),
                      Exiv2::littleEndian) != 0)
            return false;
        exif.add(Exiv2::ExifKey(KvMeasureIo::kTagKey), &data);
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return false;
        const long size = io.size();
        QByteArray out;
        if (size > 0) {
            out.resize(int(size));
            io.seek(0, Exiv2::BasicIo::beg);
            const long got = io.read(reinterpret_cast<Exiv2::byte*>(out.data()), size);
            if (got != size)
                out.clear();
        }
        io.close();
        if (out.isEmpty())
            return false;
        *bytes = out;
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// True when the encoded file holds value whole under the tag. The library
// drops tags that do not fit a format's Exif segment with no more than a
// warning, so what was written is read back.
bool holdsTag(const QByteArray& bytes, const QByteArray& value)
{
    try {
        std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size())).release());
        if (!image.get())
            return false;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey(KvMeasureIo::kTagKey));
        if (it == exif.end() || it->size() != long(value.size()))
            return false;
        QByteArray back(value.size(), '\0');
        it->copy(reinterpret_cast<Exiv2::byte*>(back.data()), Exiv2::littleEndian);
        return back == value;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

bool KvMeasureIo::blockDue(double resolution, const QList<KvShape*>& shapes)
{
    for (const KvShape* s : shapes) {
        if (s && s->type() >= 0 && s->type() <= eShapeScaleBar && s->type() != eShapeCalibration)
            return true;
    }
    return resolution > 0;
}

KvMeasureIo::SaveResult KvMeasureIo::embedBlock(QByteArray* bytes, double resolution, const QList<KvShape*>& shapes)
{
    QList<KvShape*> kept;
    for (KvShape* s : shapes) {
        if (s && s->type() != eShapeCalibration)
            kept.append(s);
    }
    const QByteArray value = buildTagValue(kept, resolution);
    if (!insertTag(bytes, value))
        return SaveResult::WriteFailed;
    if (!holdsTag(*bytes, value))
        return SaveResult::BlockTooLarge;
    return SaveResult::Saved;
}

QString KvMeasureIo::commitFile(const QString& path, const QByteArray& bytes)
{
    return WholeFileWriter::write(path, bytes);
}

KvMeasureIo::SaveResult KvMeasureIo::saveImage(const QImage& image, const QString& path, bool withBlock,
                                               double resolution, const QList<KvShape*>& shapes, QString* error)
{
    if (error)
        error->clear();
    const QByteArray format = formatFor(path);
    if (image.isNull() || format.isEmpty())
        return SaveResult::WriteFailed;

    // Encoded in memory first: some image writers report success after a
    // short write, a count of bytes cannot.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(100);
        if (!writer.write(image) || bytes.isEmpty())
            return SaveResult::WriteFailed;
    }

    if (withBlock && blockDue(resolution, shapes)) {
        const SaveResult embedded = embedBlock(&bytes, resolution, shapes);
        if (embedded != SaveResult::Saved)
            return embedded;
    }
    const QString reason = commitFile(path, bytes);
    if (reason.isEmpty())
        return SaveResult::Saved;
    if (error)
        *error = reason;
    return SaveResult::WriteFailed;
}
