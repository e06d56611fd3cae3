/*
 * Both overloads end in one helper, which points the environment variable at the file and then
 * rewrites it.
 */
#include "simconfig.h"

#include <QFile>
#include <QTemporaryDir>

namespace kvtest {

namespace {
bool writeSimConfigIn(const QString& folder, const QString& text)
{
    const QString path = folder + QStringLiteral("/sim.conf");
    qputenv("KOVRA_SIM_CONFIG", path.toLocal8Bit());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Counted in UTF-8 bytes, as write() does: "é" is one character but two bytes.
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

bool writeSimConfig(const QTemporaryDir& dir, const QString& text)
{
    return dir.isValid() && writeSimConfigIn(dir.path(), text);
}

bool writeSimConfig(const QString& text)
{
    // Static, so the folder outlives this call.
    static QTemporaryDir scratch;
    return writeSimConfig(scratch, text);
}

} // namespace kvtest
