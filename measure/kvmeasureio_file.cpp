// The measurement block in the image file's Exif data, through Exiv2.
#include "measure/kvmeasureio.h"

#include <QFile>
#include <exiv2/exiv2.hpp>
#include <memory>

#include "measure/kvshape.h"


bool KvMeasureIo::writeToFile(const QString& path, double resolution, const QList<KvShape*>& shapes)
{
    bool any = false;
    for (const KvShape* s : shapes) {
        if (s && s->type() >= 0 && s->type() <= eShapeScaleBar && s->type() != eShapeCalibration)
            any = true;
    }
    if (!any && !(resolution > 0))
        return true; // nothing to keep

    QList<KvShape*> kept;
    for (KvShape* s : shapes) {
        if (s && s->type() != eShapeCalibration)
            kept.append(s);
    }
    const QByteArray value = buildTagValue(kept, resolution);
    try {
        Exiv2::ExifData exif;
        Exiv2::DataValue data(Exiv2::undefined);
        if (data.read(reinterpret_cast<const Exiv2::byte*>(value.constData()), long(value.size()),
                      Exiv2::littleEndian) != 0)
            return false;
        exif.add(Exiv2::ExifKey(kTagKey), &data);
        const std::string name = QFile::encodeName(path).toStdString();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(name);
        if (!image.get())
            return false;
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

QList<KvShape*> KvMeasureIo::readFromFile(const QString& path, double* resolution, int* skipped,
                                          bool* refusedResolution)
{
    if (skipped)
        *skipped = 0;
    if (refusedResolution)
        *refusedResolution = false;
    QList<KvShape*> shapes;
    QByteArray value;
    try {
        const std::string name = QFile::encodeName(path).toStdString();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(name);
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
    double res = 0;
    if (parseTagValue(value, &res, &shapes, skipped, refusedResolution) && resolution)
        *resolution = res;
    return shapes;
}
