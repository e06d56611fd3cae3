#include "base/wholefilewriter.h"

#include <QSaveFile>

namespace {
QString reasonOf(const QSaveFile& file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}
} // namespace

QString WholeFileWriter::write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never straight into the target: where no file can be made beside it
    // the write fails and the old file stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return reasonOf(file);
    // A short write says no reason: the rest is written on until the write
    // that fails, which does.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // The file keeps small writes in its buffer, and commit() puts the file
    // in place even when emptying that buffer fails (a full disk): the flush
    // is checked first.
    if (done != bytes.size() || !file.flush()) {
        const QString reason = reasonOf(file);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return reasonOf(file);
    return QString();
}
