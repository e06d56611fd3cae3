/*
 * Builds the full path of a saved image or video from the save settings: folder, optional date
 * folders, cleaned prefix, stamp and extension. previewName() shows the next name without touching
 * the disk or the counter, while makeFileName() creates the folder and advances the caller's
 * counter. Both end in nameIn(), so they build names by the same steps.
 */
#include "app/base/savenaming.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {
// The C locale keeps digits and separators the same on every system.
QString dateText(const QDateTime& dt, const char* format)
{
    return QLocale::c().toString(dt, QString::fromLatin1(format));
}

QString standardFolder(int kind)
{
    const QString p = QStandardPaths::writableLocation(kind == SaveSettings::Video ? QStandardPaths::MoviesLocation
                                                                                    : QStandardPaths::PicturesLocation);
    return p.isEmpty() ? QDir::homePath() : p;
}
} // namespace

// Rule 4 pads the counter to at least four digits: 7 gives "0007" and 12345 stays "12345". An
// unknown rule gives an empty stamp.
QString SaveNaming::stamp(int namingRule, const QDateTime& now, int counter)
{
    switch (namingRule) {
    case 0: return dateText(now, "yyMMddHHmmss");
    case 1: return dateText(now, "yyyyMMddHHmmss");
    case 2: return dateText(now, "yy-MM-dd-HH-mm-ss");
    case 3: return dateText(now, "yyyy-MM-dd-HH-mm-ss");
    case 4: return QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
    default: return QString();
    }
}

// For 5 March 2024, rule 1 gives "/240305" and rule 2 gives "/24/03/05".
QString SaveNaming::subFolderPath(int subFolderRule, const QDate& today)
{
    const QDateTime dt(today, QTime(0, 0));
    switch (subFolderRule) {
    case 1: return QLatin1Char('/') + dateText(dt, "yyMMdd");
    case 2: return QLatin1Char('/') + dateText(dt, "yy") + QLatin1Char('/') + dateText(dt, "MM") + QLatin1Char('/')
            + dateText(dt, "dd");
    default: return QString();
    }
}

QString SaveNaming::extension(int kind, int fileType)
{
    if (kind == SaveSettings::Video)
        return fileType == 0 ? QStringLiteral(".mp4") : QStringLiteral(".ser");
    switch (fileType) {
    case 1: return QStringLiteral(".png");
    case 2: return QStringLiteral(".tif");
    case 3: return QStringLiteral(".fits");
    default: return QStringLiteral(".jpg");
    }
}

QString SaveNaming::folderPath(const SaveKindSettings& s, int kind, const QDate& today)
{
    QString base = s.folder.isEmpty() ? standardFolder(kind) : s.folder;
    // Trailing separators go, since the next part brings its own "/". The size check keeps a lone
    // "/" from becoming empty.
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    return base + subFolderPath(s.subFolderRule, today);
}

// Turns "a/b" into "a_b", so a prefix cannot lead into another folder.
QString SaveNaming::safePrefix(const QString& prefix)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out = prefix;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = QLatin1Char('_');
    return out;
}

// When "x.jpg" exists it tries "x(1).jpg", then "x(2).jpg", until a name is free.
QString SaveNaming::uniqueName(const QString& base, const QString& ext)
{
    QString name = base + ext;
    for (qint64 n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
    return name;
}

QString SaveNaming::nameIn(const QString& folder, const SaveKindSettings& s, int kind, int number,
                          const QDateTime& now)
{
    const QString base = folder + QLatin1Char('/') + safePrefix(s.prefix) + stamp(s.namingRule, now, number);
    return uniqueName(base, extension(kind, s.fileType));
}

QString SaveNaming::previewName(const SaveKindSettings& s, int kind, const QDateTime& now, int counter)
{
    // makeFileName() counts up before it builds the name, so with the counter at 6 the preview has
    // to show "0007".
    const int next = s.namingRule == 4 ? counter + 1 : counter;
    return nameIn(folderPath(s, kind, now.date()), s, kind, next, now);
}

QString SaveNaming::makeFileName(const SaveKindSettings& s, int kind, int& counter, const QDateTime& now)
{
    const QString folder = folderPath(s, kind, now.date());
    // A folder that cannot be made gives an empty name and leaves the counter as it was.
    if (!QDir().mkpath(folder))
        return QString();
    if (s.namingRule == 4)
        ++counter;
    return nameIn(folder, s, kind, counter, now);
}
