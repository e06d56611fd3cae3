/*
 * Reads translated texts from XML files into a map the caller owns and looks them up through one
 * process-wide pointer. The loaders fill the table they are given, not the installed one, so
 * lookups find the texts only if the same table is installed. The pointer has to be released
 * before that table is destroyed.
 */
#include "app/texttable.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "app/appsettings.h"

namespace {
TextTable* g_textTable = nullptr;
// Lives as long as the program, so textById can return a reference to it when there is no text.
const QString kEmpty;

void insert(TextTable* table, const QString& id, const QString& text, bool fillOnly)
{
    // An id already present keeps its text here, even an empty one; without fillOnly the last
    // duplicate wins.
    if (fillOnly && table->contains(id))
        return;
    table->insert(id, text);
}

// "str" children of one element, each an id/val pair under an optional prefix.
void readStrChildren(TextTable* table, const QDomElement& parent, const QString& prefix, bool fillOnly)
{
    for (QDomElement e = parent.firstChildElement("str"); !e.isNull(); e = e.nextSiblingElement("str"))
        insert(table, prefix + e.attribute("id"), e.attribute("val"), fillOnly);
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
    dir.cd("i18n");
    return dir.absolutePath();
}

void loadLanguage(TextTable* table)
{
    loadLanguageFrom(table, languageFolder(), AppSettings::language());
}

void loadLanguageFrom(TextTable* table, const QString& folder, const QString& lang)
{
    if (!table)
        return;
    // A rejected code skips only this file; English is still read below.
    if (isSafeLanguageCode(lang))
        parseLanguageFile(table, folder + "/" + lang + ".xml", false);
    // For "en" the first pass has already read this same file.
    if (lang != QLatin1String("en"))
        parseLanguageFile(table, folder + "/en.xml", true);
}

void parseLanguageFile(TextTable* table, const QString& path, bool fillOnly)
{
    if (!table)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    // The whole document is parsed before the first insert, so malformed XML leaves the table
    // unchanged.
    if (!doc.setContent(&file, false))
        return;
    file.close();

    // The order counts for an id found in two sections: the later one wins when overwriting, the
    // earlier one when filling.
    const char* sections[] = { "all", "string", "dialog", "menu" };
    for (const char* name : sections) {
        const QDomNodeList list = doc.elementsByTagName(name);
        if (list.isEmpty())
            continue;
        const QDomElement section = list.at(0).toElement();
        if (qstrcmp(name, "dialog") != 0) {
            readStrChildren(table, section, QString(), fillOnly);
            continue;
        }
        // Direct "str" and "dlg" children in document order.
        for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == QLatin1String("str"))
                insert(table, e.attribute("id"), e.attribute("val"), fillOnly);
            else if (e.tagName() == QLatin1String("dlg"))
                readStrChildren(table, e, e.attribute("id") + ".", fillOnly);
        }
    }
}

const QString& textById(const QString& id)
{
    if (!g_textTable)
        return kEmpty;
    // constFind adds no entry for an unknown id, as operator[] would; the reference returned stays
    // valid only while that entry does.
    auto it = g_textTable->constFind(id);
    return it == g_textTable->constEnd() ? kEmpty : it.value();
}

const QString& textById(const char* id)
{
    return textById(QString::fromLatin1(id));
}
