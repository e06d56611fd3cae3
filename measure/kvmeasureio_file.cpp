// The measurement block in the image file's Exif data, through Exiv2.
#include "measure/kvmeasureio.h"

#include <QFile>
#include <exiv2/exiv2.hpp>
#include <memory>

#include "measure/kvshape.h"

// Works on a copy of the file's bytes in memory, so a failure before commitFile leaves the file on
// disk as it was. commitFile returns a reason on failure and an empty string on success, hence
// isEmpty() as the result.
bool KvMeasureIo::writeToFile(const QString& path, double resolution, const QList<KvShape*>& shapes)
{
    if (!blockDue(resolution, shapes))
        return true; // nothing to keep
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty() || embedBlock(&bytes, resolution, shapes) != SaveResult::Saved)
        return false;
    return commitFile(path, bytes).isEmpty();
}

QList<KvShape*> KvMeasureIo::readFromFile(const QString& path, double* resolution, int* skipped,
                                          bool* refusedResolution)
{
    // Both outputs are reset before the first early return, so a file without a block reports
    // nothing skipped and nothing refused.
    if (skipped)
        *skipped = 0;
    if (refusedResolution)
        *refusedResolution = false;
    QList<KvShape*> shapes;
    QByteArray value;
    try {
        const std::string name = QFile::encodeName(path).toStdString();
        std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(name).release());
        if (!image.get())
            return shapes;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey(kTagKey));
        if (it == exif.end())
            return shapes;
        const long size = it->size();
        if (size <= 16)
            return shapes;
        value.resize(int(size));
        it->copy(reinterpret_cast<Exiv2::byte*>(value.data()), Exiv2::littleEndian);
    } catch (const Exiv2::AnyError&) {
        return shapes;
    } catch (const std::exception&) {
        return shapes;
    }
    // Parsing goes into a local and runs even when resolution is null, because the call stands
    // left of the &&. The caller's resolution is written only on success and otherwise keeps its
    // old value.
    double res = 0;
    if (parseTagValue(value, &res, &shapes, skipped, refusedResolution) && resolution)
        *resolution = res;
    return shapes;
}
