#pragma once

#include <QMap>
#include <QString>

// The process-wide table of translated texts, filled once from the language
// files while the main window is built and only read afterwards.
using TextTable = QMap<QString, QString>;

// Makes the given, empty table the process-wide one; returns it.
TextTable* installTextTable(TextTable& table);
TextTable* textTable();
// Forgets the process-wide table (main() calls it before the table goes).
void releaseTextTable();

// Limits of a language file: larger or deeper files are refused unread.
constexpr qint64 kMaxLanguageFileBytes = 4 * 1024 * 1024;
constexpr int kMaxLanguageFileDepth = 64;

// What became of one language file.
enum class LanguageFileStatus {
    Read,       // well-formed; its entries are in the table
    Missing,    // no such file
    Unreadable, // exists but cannot be opened
    Malformed,  // not well-formed XML
    TooLarge,   // more than kMaxLanguageFileBytes
    TooDeep,    // elements nested deeper than kMaxLanguageFileDepth
};

// Fills the table: the chosen language's file, then English for missing ids.
// The language comes from the setting "SettingLang". Returns an English
// notice naming each file that could not be read (empty when all went well);
// the caller shows it once.
QString loadLanguage(TextTable* table);
// Same, with the language and the folder given (what loadLanguage uses).
QString loadLanguageFrom(TextTable* table, const QString& folder, const QString& lang);
// The folder the language files are read from: <program folder>/../i18n.
QString languageFolder();

// Reads one language file; fillOnly inserts only ids not yet present. A file
// that is not read completely leaves the table as it was.
LanguageFileStatus parseLanguageFile(TextTable* table, const QString& path, bool fillOnly);

// The text of an id, or an empty text when no file defines it.
const QString& textById(const char* id);
const QString& textById(const QString& id);
// The text of an id with a path in place of its "%s" (after the text when
// it has none). The text comes from a language file: the path goes in by
// plain replacement, never through a format string.
QString textWithPath(const char* id, const QString& path);
// The same, then the reason (the system's words for why a file could not be
// written) on a line of its own when there is one.
QString textWithPathAndReason(const char* id, const QString& path, const QString& reason);
