#pragma once

#include <QString>

// The languages the program offers: the code is the language file's base
// name and the "SettingLang" value; the name is shown as it stands, never
// translated.
struct LanguageEntry
{
    const char* code;
    const char* name; // UTF-8
};

// The 19 rows, in the order the language page lists them.
const LanguageEntry* languageTable();
int languageTableSize();
QString languageName(int row);
