/*
 * Keeps the fixed list of interface languages and hands it out as a pointer, a row count and a
 * name lookup that gives an empty string for a row out of range. Code that indexes the pointer
 * itself must stay below languageTableSize().
 */
#include "app/languagetable.h"

namespace {
const LanguageEntry kLanguages[] = {
    { "en", "English" },
    { "bg", "Bulgarian (Български)" },
    { "ca", "Catalan (Català)" },
    { "fr", "French (Français)" },
    { "de", "German (Deutsch)" },
    { "id", "Indonesian (Bahasa Indonesia)" },
    { "it", "Italian (Italiano)" },
    { "ja", "Japanese (日本語)" },
    { "ko", "Korean (한국어)" },
    { "pl", "Polish (Polski)" },
    { "pt", "Portuguese (Português)" },
    { "ptbr", "Portuguese Brazil (Português (Brasil))" },
    { "ru", "Russian (Русский)" },
    { "hans", "Simplified Chinese (简体中文)" },
    { "es", "Spanish (Español)" },
    { "th", "Thai (ไทย)" },
    { "hant", "Traditional Chinese (繁體中文)" },
    { "tr", "Turkish (Türkçe)" },
    { "uk", "Ukrainian (Українська)" },
};
} // namespace

const LanguageEntry* languageTable()
{
    return kLanguages;
}

int languageTableSize()
{
    // Follows the array by itself, while main.cpp sets kv::g_languageCount to 19 separately: a new
    // row needs both.
    return int(sizeof(kLanguages) / sizeof(kLanguages[0]));
}

QString languageName(int row)
{
    return (row >= 0 && row < languageTableSize()) ? QString::fromUtf8(kLanguages[row].name) : QString();
}
