/*
 * Streams XML language files into one map from id to text and answers text lookups from it.
 * loadLanguageFrom() reads the chosen language first, so that the English pass, which only fills
 * gaps, cannot replace a translation. The lookups use the table registered with
 * installTextTable(), while the loaders write to the table they are passed, so a loaded text is
 * found only when both are the same one. Nothing here locks: loading must not overlap with lookups
 * on another thread.
 */
#include "base/texttable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <QXmlStreamReader>

#include "base/appsettings.h"

namespace {
// Borrowed, not owned: null until installTextTable() and again after releaseTextTable().
TextTable* g_textTable = nullptr;
// textById() returns references, so its empty answer has to be an object that outlives the call.
const QString kEmpty;

// The sections in the order they are applied.
enum Section { SectionAll, SectionString, SectionDialog, SectionMenu, SectionCount };
// Indexed by Section: the names must keep the order of the enum.
const char* const kSectionNames[SectionCount] = { "all", "string", "dialog", "menu" };

struct Entry
{
    QString id;
    QString text;
};

// One open element while the file is streamed.
struct Frame
{
    int section = -1;   // the section this element is (the first of its name)
    bool dlg = false;   // a "dlg" directly under the dialog section
    QString prefix;     // that dlg's id and "."
};

int sectionOf(QStringRef name)
{
    for (int i = 0; i < SectionCount; ++i)
        if (name == QLatin1String(kSectionNames[i]))
            return i;
    return -1;
}

// A language code names a file in the i18n folder and nothing else.
bool isSafeLanguageCode(const QString& code)
{
    if (code.isEmpty() || code.contains("..") || code.contains('/') || code.contains('\\'))
        return false;
    for (QChar c : code)
        if (c.unicode() < 0x20 || c == ':')
            return false;
    return true;
}

QString statusReason(LanguageFileStatus status)
{
    switch (status) {
    case LanguageFileStatus::Read: break;
    case LanguageFileStatus::Missing: return QStringLiteral("it does not exist");
    case LanguageFileStatus::Unreadable: return QStringLiteral("it cannot be opened");
    case LanguageFileStatus::Malformed: return QStringLiteral("it is not well-formed XML");
    case LanguageFileStatus::TooLarge:
        return QStringLiteral("it is larger than %1 MB").arg(kMaxLanguageFileBytes / (1024 * 1024));
    case LanguageFileStatus::TooDeep:
        return QStringLiteral("its elements are nested deeper than %1 levels").arg(kMaxLanguageFileDepth);
    }
    return QString();
}
} // namespace

TextTable* installTextTable(TextTable& table)
{
    g_textTable = &table;
    return g_textTable;
}

void releaseTextTable()
{
    g_textTable = nullptr;
}

TextTable* textTable()
{
    return g_textTable;
}

QString languageFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    // cd() leaves the QDir unchanged when the folder does not exist, so without an i18n folder the
    // result is the folder above the program's.
    dir.cd("i18n");
    return dir.absolutePath();
}

QString loadLanguage(TextTable* table)
{
    return loadLanguageFrom(table, languageFolder(), AppSettings::language());
}

QString loadLanguageFrom(TextTable* table, const QString& folder, const QString& lang)
{
    if (!table)
        return QString();
    QStringList problems;
    const bool english = lang == QLatin1String("en");
    // A refused code is only noted; the English pass below still runs and fills the table.
    if (!isSafeLanguageCode(lang)) {
        problems << QStringLiteral("The language \"%1\" does not name a language file; English is shown.").arg(lang);
    } else {
        const QString path = folder + "/" + lang + ".xml";
        const LanguageFileStatus status = parseLanguageFile(table, path, false);
        // One arg() call takes both texts, so a "%2" within the path is not taken for a
        // placeholder.
        if (status != LanguageFileStatus::Read)
            problems << (english ? QStringLiteral("The English language file %1 could not be read: %2.")
                                 : QStringLiteral("The language file %1 could not be read: %2. English is shown."))
                            .arg(QDir::toNativeSeparators(path), statusReason(status));
    }
    if (!english) {
        const QString path = folder + "/en.xml";
        const LanguageFileStatus status = parseLanguageFile(table, path, true);
        if (status != LanguageFileStatus::Read)
            problems << QStringLiteral("The English language file %1 could not be read: %2.")
                            .arg(QDir::toNativeSeparators(path), statusReason(status));
    }
    return problems.join(QLatin1Char(' '));
}

LanguageFileStatus parseLanguageFile(TextTable* table, const QString& path, bool fillOnly)
{
    if (!table)
        return LanguageFileStatus::Unreadable;
    QFile file(path);
    if (!file.exists())
        return LanguageFileStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return LanguageFileStatus::Unreadable;
    // The size is checked before anything is read, and the read itself is
    // bounded, in case the file grows meanwhile (or reports no size).
    if (file.size() > kMaxLanguageFileBytes)
        return LanguageFileStatus::TooLarge;
    // The one extra byte tells a file at the limit from a longer one: 4194304 bytes pass, 4194305
    // do not.
    const QByteArray bytes = file.read(kMaxLanguageFileBytes + 1);
    if (bytes.size() > kMaxLanguageFileBytes)
        return LanguageFileStatus::TooLarge;
    // A failed read just returns fewer bytes or none; without this test it would be reported as
    // malformed XML.
    if (file.error() != QFileDevice::NoError)
        return LanguageFileStatus::Unreadable;
    file.close();

    // Streamed without recursion: only the open elements are kept, and the
    // walk stops at the depth limit. Entries are collected per section and
    // reach the table only when the whole file was read.
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    QVector<Entry> entries[SectionCount];
    bool seen[SectionCount] = {};
    QVector<Frame> open;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!open.isEmpty())
                open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (open.size() >= kMaxLanguageFileDepth)
            return LanguageFileStatus::TooDeep;
        const QStringRef name = xml.qualifiedName();
        const Frame parent = open.isEmpty() ? Frame() : open.last();
        Frame frame;
        const int section = sectionOf(name);
        // Only the first element of each section name counts, at whatever depth it stands. A
        // second "menu" gets a plain frame, and the str elements directly in it are dropped.
        if (section >= 0 && !seen[section]) {
            seen[section] = true;
            frame.section = section;
        } else if (name == QLatin1String("str")) {
            const QXmlStreamAttributes attrs = xml.attributes();
            if (parent.section >= 0)
                entries[parent.section].append(
                    { attrs.value(QLatin1String("id")).toString(), attrs.value(QLatin1String("val")).toString() });
            else if (parent.dlg)
                entries[SectionDialog].append({ parent.prefix + attrs.value(QLatin1String("id")).toString(),
                                                attrs.value(QLatin1String("val")).toString() });
        } else if (name == QLatin1String("dlg") && parent.section == SectionDialog) {
            frame.dlg = true;
            // A str "title" in the dlg "about" gets the id "about.title".
            frame.prefix = xml.attributes().value(QLatin1String("id")).toString() + QLatin1Char('.');
        }
        // Unknown elements are pushed too, since each end tag pops one frame.
        open.append(frame);
    }
    // A parse error also ends the loop above, so only this test tells a broken file from a
    // finished one.
    if (xml.hasError())
        return LanguageFileStatus::Malformed;

    // For an id that occurs twice in the file, the later section's text wins in a plain read; with
    // fillOnly the first one inserted stays, because contains() then finds it.
    for (const QVector<Entry>& list : entries)
        for (const Entry& e : list)
            if (!fillOnly || !table->contains(e.id))
                table->insert(e.id, e.text);
    return LanguageFileStatus::Read;
}

const QString& textById(const QString& id)
{
    if (!g_textTable)
        return kEmpty;
    // constFind() adds nothing for an unknown id, where operator[] would insert an empty text.
    auto it = g_textTable->constFind(id);
    return it == g_textTable->constEnd() ? kEmpty : it.value();
}

const QString& textById(const char* id)
{
    return textById(QString::fromLatin1(id));
}

QString textWithPath(const char* id, const QString& path)
{
    // Works on a copy, so the table keeps its "%s" for the next path.
    QString text = textById(id);
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), path);
    else
        text += QLatin1Char(' ') + path;
    return text;
}

QString textWithPathAndReason(const char* id, const QString& path, const QString& reason)
{
    const QString text = textWithPath(id, path);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}
