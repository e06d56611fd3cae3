#include "base/savefiletypes.h"

#include <QImageWriter>
#include <QStringList>

namespace {
const SaveFileTypes::Type kTypes[] = {
    { "PNG", "png" },
    { "JPEG", "jpg" },
    { "TIFF", "tif" },
    { "FITS", "fits" },
};
constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));
constexpr int kDefaultType = 1;

// The suffixes each type's entry lists after its own.
const char* const kListed[] = { "png", "jpg", "jpeg", "tif", "tiff", "fits" };

// Every suffix an image is opened or saved by.
const char* const kKnown[] = { "png", "jpg", "jpeg", "tif", "tiff", "fits", "bmp" };

// The text after the last "." of the file name (without its folder); empty
// without one or when the name ends in the dot.
QString suffixOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

int SaveFileTypes::count()
{
    return kTypeCount;
}

SaveFileTypes::Type SaveFileTypes::at(int index)
{
    return (index >= 0 && index < kTypeCount) ? kTypes[index] : kTypes[kDefaultType];
}

int SaveFileTypes::defaultIndex()
{
    return kDefaultType;
}

QString SaveFileTypes::entry(int index)
{
    const Type type = at(index);
    QStringList patterns{ QStringLiteral("*.") + QLatin1String(type.suffix) };
    for (const char* suffix : kListed) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(suffix);
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    return QLatin1String(type.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString SaveFileTypes::filter(const QString& allFiles)
{
    QStringList entries;
    for (int i = 0; i < kTypeCount; ++i)
        entries << entry(i);
    entries << allFiles + QStringLiteral(" (*.*)");
    return entries.join(QStringLiteral(";;"));
}

QString SaveFileTypes::suffixFor(const QString& filterEntry)
{
    // An entry is known by its name, the part before its patterns: that is
    // all a dialog that hides the details shows of it.
    const QString name = filterEntry.section(QLatin1Char('('), 0, 0).trimmed();
    for (const Type& type : kTypes) {
        if (name == QLatin1String(type.name))
            return QLatin1String(type.suffix);
    }
    return QLatin1String(kTypes[kDefaultType].suffix);
}

bool SaveFileTypes::hasKnownSuffix(const QString& path)
{
    const QString suffix = suffixOf(path);
    for (const char* known : kKnown) {
        if (suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool SaveFileTypes::hasWritableSuffix(const QString& path)
{
    const QString suffix = suffixOf(path);
    if (suffix.isEmpty())
        return false;
    if (suffix.compare(QLatin1String("fits"), Qt::CaseInsensitive) == 0)
        return true;
    // The formats are listed in lower case.
    return QImageWriter::supportedImageFormats().contains(suffix.toLower().toLatin1());
}

QString SaveFileTypes::completeName(const QString& path, const QString& filterEntry)
{
    if (path.isEmpty() || hasKnownSuffix(path) || hasWritableSuffix(path))
        return path;
    QString out = path;
    if (!out.endsWith(QLatin1Char('.')))
        out += QLatin1Char('.');
    return out + suffixFor(filterEntry);
}
