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

// Fills the table: the chosen language's file, then English for missing ids.
// The language comes from the setting "SettingLang".
void loadLanguage(TextTable* table);
// Same, with the language and the folder given (what loadLanguage uses).
void loadLanguageFrom(TextTable* table, const QString& folder, const QString& lang);
// The folder the language files are read from: <program folder>/../i18n.
QString languageFolder();

// Reads one language file; fillOnly inserts only ids not yet present.
void parseLanguageFile(TextTable* table, const QString& path, bool fillOnly);

// The text of an id, or an empty text when no file defines it.
const QString& textById(const char* id);
const QString& textById(const QString& id);
