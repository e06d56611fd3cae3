// Fuzz entry of the language-file loader: any bytes as a language file.
// Whatever it reads, reading the same file again to fill gaps only adds
// nothing, and replacing gives the same table.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "base/texttable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("xx.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    TextTable table;
    parseLanguageFile(&table, path, false);
    TextTable filled = table;
    parseLanguageFile(&filled, path, true);
    TextTable replaced = table;
    parseLanguageFile(&replaced, path, false);
    if (filled != table || replaced != table)
        std::abort();
    return 0;
}
