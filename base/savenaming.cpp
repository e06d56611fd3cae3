/*
 * Puts together the path of a saved image or video from folder, sub-folder, prefix, stamp and
 * extension. previewName and makeFileName both end in nameIn, so the name shown and the name saved
 * follow the same rules. Only makeFileName creates the folder and changes the caller's counter.
 * Nothing is kept between calls: settings, time and counter come in as arguments.
 */
#include "base/savenaming.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {
QString dateText(const QDateTime& dt, const char* format)
{
    // The C locale gives plain ASCII digits whatever the user's language.
    return QLocale::c().toString(dt, QString::fromLatin1(format));
}

QString standardFolder(SaveSettings::Kind kind)
{
    const QString p = QStandardPaths::writableLocation(kind == SaveSettings::Video ? QStandardPaths::MoviesLocation
                                                                                    : QStandardPaths::PicturesLocation);
    // Without the home folder as fallback an empty base would turn "/yyMMdd" into a path at the
    // root.
    return p.isEmpty() ? QDir::homePath() : p;
}
} // namespace

QString SaveNaming::stamp(eNamingRule namingRule, const QDateTime& now, int counter)
{
    switch (namingRule) {
    case eNameDateTime: return dateText(now, "yyMMddHHmmss");
    case eNameLongDateTime: return dateText(now, "yyyyMMddHHmmss");
    case eNameDashedDateTime: return dateText(now, "yy-MM-dd-HH-mm-ss");
    case eNameLongDashedDateTime: return dateText(now, "yyyy-MM-dd-HH-mm-ss");
    // The width of 4 is a minimum: 7 gives "0007", 12345 stays "12345".
    case eNameCounter: return QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
    default: return QString();
    }
}

QString SaveNaming::subFolderPath(eSubFolderRule subFolderRule, const QDate& today)
{
    // Midnight only completes the value; the formats used below hold no time.
    const QDateTime dt(today, QTime(0, 0));
    switch (subFolderRule) {
    case eSubFolderDay: return QLatin1Char('/') + dateText(dt, "yyMMdd");
    case eSubFolderYearMonthDay: return QLatin1Char('/') + dateText(dt, "yy") + QLatin1Char('/') + dateText(dt, "MM") + QLatin1Char('/')
            + dateText(dt, "dd");
    default: return QString();
    }
}

QString SaveNaming::extension(SaveSettings::Kind kind, int fileType)
{
    if (kind == SaveSettings::Video)
        return fileType == eVideoMp4 ? QStringLiteral(".mp4") : QStringLiteral(".ser");
    switch (fileType) {
    case eImagePng: return QStringLiteral(".png");
    case eImageTif: return QStringLiteral(".tif");
    case eImageFits: return QStringLiteral(".fits");
    // A number that is no known image type still gets an extension.
    default: return QStringLiteral(".jpg");
    }
}

QString SaveNaming::folderPath(const SaveKindSettings& s, SaveSettings::Kind kind, const QDate& today)
{
    QString base = s.folder.isEmpty() ? standardFolder(kind) : s.folder;
    // Callers add their own "/", so "D:/pics//" is cut to "D:/pics". The size test leaves a lone
    // "/" standing, so a base that is set never becomes empty.
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    return base + subFolderPath(s.subFolderRule, today);
}

QString SaveNaming::safePrefix(const QString& prefix)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out = prefix;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = QLatin1Char('_');
    return out;
}

QString SaveNaming::uniqueName(const QString& base, const QString& ext)
{
    QString name = base + ext;
    // With "a.jpg" and "a(1).jpg" on disk the result is "a(2).jpg".
    for (qint64 n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
    return name;
}

QString SaveNaming::nameIn(const QString& folder, const SaveKindSettings& s, SaveSettings::Kind kind, int number,
                          const QDateTime& now)
{
    const QString base = folder + QLatin1Char('/') + safePrefix(s.prefix) + stamp(s.namingRule, now, number);
    return uniqueName(base, extension(kind, s.fileType));
}

QString SaveNaming::previewName(const SaveKindSettings& s, SaveSettings::Kind kind, const QDateTime& now, int counter)
{
    // makeFileName raises the counter before it names the file; adding 1 to a local value shows
    // the same number: a counter at 7 previews "0008".
    const int next = s.namingRule == eNameCounter ? counter + 1 : counter;
    return nameIn(folderPath(s, kind, now.date()), s, kind, next, now);
}

QString SaveNaming::makeFileName(const SaveKindSettings& s, SaveSettings::Kind kind, int& counter,
                                 const QDateTime& now)
{
    const QString folder = folderPath(s, kind, now.date());
    // Must come before the increment, so that a failed save uses up no number. A folder that
    // already exists counts as success.
    if (!QDir().mkpath(folder))
        return QString();
    if (s.namingRule == eNameCounter)
        ++counter;
    return nameIn(folder, s, kind, counter, now);
}
