#include <gtest/gtest.h>

#include <QImageWriter>
#include <QStringList>

#include "base/savefiletypes.h"

namespace {
QString entryNamed(const char* name)
{
    for (int i = 0; i < SaveFileTypes::count(); ++i) {
        if (qstrcmp(SaveFileTypes::at(i).name, name) == 0)
            return SaveFileTypes::entry(i);
    }
    return QString();
}
} // namespace

TEST(SaveFileTypes, FilterListsEveryTypeWithItsOwnSuffixFirst)
{
    const QStringList entries = SaveFileTypes::filter(QStringLiteral("All Files")).split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), SaveFileTypes::count() + 1);
    const char* const expected[] = {
        "PNG (*.png *.jpg *.jpeg *.tif *.tiff *.fits)",
        "JPEG (*.jpg *.png *.jpeg *.tif *.tiff *.fits)",
        "TIFF (*.tif *.png *.jpg *.jpeg *.tiff *.fits)",
        "FITS (*.fits *.png *.jpg *.jpeg *.tif *.tiff)",
    };
    for (int i = 0; i < SaveFileTypes::count(); ++i) {
        EXPECT_EQ(entries[i], QLatin1String(expected[i]));
        EXPECT_EQ(entries[i], SaveFileTypes::entry(i));
    }
    EXPECT_EQ(entries.last(), QStringLiteral("All Files (*.*)"));
    EXPECT_STREQ(SaveFileTypes::at(SaveFileTypes::defaultIndex()).name, "JPEG");
}

TEST(SaveFileTypes, EntryGivesItsTypesSuffix)
{
    const struct { QString entry; const char* suffix; } cases[] = {
        { entryNamed("PNG"), "png" },
        { entryNamed("JPEG"), "jpg" },
        { entryNamed("TIFF"), "tif" },
        { entryNamed("FITS"), "fits" },
        // As a dialog that hides the details may give it back.
        { QStringLiteral("TIFF"), "tif" },
        // No type of its own: the first choice's.
        { QStringLiteral("All Files (*.*)"), "jpg" },
        { QString(), "jpg" },
        { QStringLiteral("BMP (*.bmp)"), "jpg" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveFileTypes::suffixFor(c.entry), QLatin1String(c.suffix)) << c.entry.toStdString();
}

TEST(SaveFileTypes, NameWithoutKnownSuffixTakesTheChosenTypes)
{
    const struct { const char* path; const char* type; const char* saved; } cases[] = {
        // No suffix: that of the type chosen.
        { "/data/edf_result", "PNG", "/data/edf_result.png" },
        { "/data/edf_result", "JPEG", "/data/edf_result.jpg" },
        { "/data/edf_result", "TIFF", "/data/edf_result.tif" },
        { "/data/edf_result", "FITS", "/data/edf_result.fits" },
        { "/data/edf_result", "All Files", "/data/edf_result.jpg" },
        // A known suffix is kept whatever the type, in any letter case.
        { "/data/edf_result.png", "JPEG", "/data/edf_result.png" },
        { "/data/edf_result.jpeg", "TIFF", "/data/edf_result.jpeg" },
        { "/data/edf_result.tiff", "PNG", "/data/edf_result.tiff" },
        { "/data/EDF_RESULT.JPG", "PNG", "/data/EDF_RESULT.JPG" },
        { "/data/result.Tif", "JPEG", "/data/result.Tif" },
        { "/data/edf_result.fits", "JPEG", "/data/edf_result.fits" },
        { "/data/edf_result.bmp", "PNG", "/data/edf_result.bmp" },
        // A dot that makes no known suffix: the type's is added.
        { "/data/scan.v2", "TIFF", "/data/scan.v2.tif" },
        { "/data/edf.result", "JPEG", "/data/edf.result.jpg" },
        { "/data/edf_result.", "PNG", "/data/edf_result.png" },
        { "/data/edf_result.jpgx", "PNG", "/data/edf_result.jpgx.png" },
        // A suffix the image writer writes, though the box does not offer
        // it: the name as typed, in any letter case.
        { "/data/scan.webp", "PNG", "/data/scan.webp" },
        { "/data/scan.WebP", "TIFF", "/data/scan.WebP" },
        { "/data/scan.ppm", "JPEG", "/data/scan.ppm" },
        { "/data/scan.v2.xpm", "FITS", "/data/scan.v2.xpm" },
        // One it only reads: completed.
        { "/data/scan.gif", "PNG", "/data/scan.gif.png" },
        // Only the file name counts, not a dot in a folder.
        { "/data/run.png/edf_result", "TIFF", "/data/run.png/edf_result.tif" },
        { "/my.folder/edf_result", "JPEG", "/my.folder/edf_result.jpg" },
        // Nothing chosen stays nothing.
        { "", "PNG", "" },
    };
    for (const auto& c : cases) {
        const QString type = entryNamed(c.type).isEmpty() ? QStringLiteral("All Files (*.*)") : entryNamed(c.type);
        EXPECT_EQ(SaveFileTypes::completeName(QLatin1String(c.path), type), QLatin1String(c.saved))
            << c.path << " / " << c.type;
    }
}

TEST(SaveFileTypes, EveryFormatTheWriterWritesKeepsItsName)
{
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    // The program's own types and the ones the library's plugins bring.
    for (const char* expected : { "png", "jpg", "tif", "bmp", "ppm", "webp" })
        EXPECT_TRUE(formats.contains(expected)) << expected;
    for (const QByteArray& format : formats) {
        const QString path = QStringLiteral("/data/scan.") + QString::fromLatin1(format);
        EXPECT_TRUE(SaveFileTypes::hasWritableSuffix(path)) << format.constData();
        EXPECT_EQ(SaveFileTypes::completeName(path, entryNamed("PNG")), path) << format.constData();
    }
    for (const char* path : { "a.fits", "a.FITS", "a.webp", "a.Webp" })
        EXPECT_TRUE(SaveFileTypes::hasWritableSuffix(QLatin1String(path))) << path;
    for (const char* path : { "a", "a.", "a.gif", "a.txt", "a.webp.bak", "a.webp/b", "" })
        EXPECT_FALSE(SaveFileTypes::hasWritableSuffix(QLatin1String(path))) << path;
}

TEST(SaveFileTypes, KnownSuffixes)
{
    for (const char* path : { "a.png", "a.jpg", "a.JPEG", "a.tif", "a.TIFF", "a.fits", "a.bmp", "/x/.jpg" })
        EXPECT_TRUE(SaveFileTypes::hasKnownSuffix(QLatin1String(path))) << path;
    for (const char* path : { "a", "a.", "a.gif", "a.txt", "a.png.bak", "a.png/b", "" })
        EXPECT_FALSE(SaveFileTypes::hasKnownSuffix(QLatin1String(path))) << path;
}
