/*
 * Keeps one static text table and parses the English file into it unless it is already installed.
 */
#include "englishtexts.h"

#include "base/texttable.h"

namespace kvtest {

void installEnglishTexts()
{
    static TextTable table;
    if (textTable() == &table)
        return;
    installTextTable(table);
    parseLanguageFile(&table, qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/i18n/en.xml"), false);
}

} // namespace kvtest
