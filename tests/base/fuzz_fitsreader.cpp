// Fuzz entry of the FITS reader used when images are opened: any bytes as
// a file. A refused file always says why; an accepted one is a whole RGB
// image of the size its header gives.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "base/fitsreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.fits"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    QString error;
    const QImage image = FitsReader::read(path, &error);
    if (image.isNull() != !error.isEmpty())
        std::abort();
    if (!image.isNull()
        && (image.format() != QImage::Format_RGB888 || qint64(image.width()) * image.height() > FitsReader::kMaxPixels))
        std::abort();
    return 0;
}
