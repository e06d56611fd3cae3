#include "base/wholefilewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const WholeFileWriter::FileCalls kSystemCalls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* from, const char* to) { return ::rename(from, to); },
};

std::atomic<const WholeFileWriter::FileCalls*> g_calls { &kSystemCalls };

WholeFileWriter::Outcome failed(int error)
{
    WholeFileWriter::Outcome out;
    out.error = error;
    out.reason = QString::fromLocal8Bit(std::strerror(error));
    if (out.reason.isEmpty())
        out.reason = QStringLiteral("Unknown error");
    return out;
}

// The file a write of path replaces: a symbolic link is followed to the
// file it names, so that the link stays.
QString finalName(const QString& path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// A new file beside target under a name of its own; -1 and *error when none
// can be made.
int makeFileBeside(const WholeFileWriter::FileCalls& calls, const QString& target, mode_t mode,
                   QByteArray* name, int* error)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray base = QFile::encodeName(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = base;
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = calls.open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            *error = errno;
            return -1;
        }
    }
    *error = EEXIST;
    return -1;
}

// What goes into the new file: size bytes of data, or, with a block, the
// block's bytes at data over and over up to size.
struct Content
{
    const char* data;
    qint64 size;
    qint64 block;
};

// Writes the content into a new file beside target and syncs and closes
// it; its name in *name when all went well, else it is gone. 0 or the
// error.
int writeBeside(const QString& target, const Content& content, QByteArray* name)
{
    const WholeFileWriter::FileCalls& calls = *g_calls.load();
    struct stat old {};
    const bool existing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // Until it has the old file's permissions, no one else may read it.
    int error = 0;
    const int fd = makeFileBeside(calls, target, existing ? 0600 : 0666, name, &error);
    if (fd < 0)
        return error;

    const qint64 most = content.block > 0 ? content.block : qint64(1) << 30;
    qint64 done = 0;
    while (done < content.size) {
        const char* from = content.block > 0 ? content.data : content.data + done;
        const ssize_t n = calls.write(fd, from, size_t(qMin(content.size - done, most)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing and says nothing: no room for more.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error == 0 && existing)
        ::fchmod(fd, old.st_mode & 07777);
    // The data reaches the disk, and the disk says so, before the file may
    // replace anything: a full disk, a quota or an I/O error may show only
    // here. The bytes went to the file without a buffer of ours: there is
    // nothing to flush first.
    if (error == 0 && calls.fsync(fd) != 0)
        error = errno;
    if (calls.close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(name->constData());
        name->clear();
    }
    return error;
}

} // namespace

bool WholeFileWriter::Outcome::noRoom() const
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

const WholeFileWriter::FileCalls& WholeFileWriter::systemCalls()
{
    return kSystemCalls;
}

void WholeFileWriter::setFileCalls(const FileCalls* calls)
{
    g_calls = calls ? calls : &kSystemCalls;
}

QString WholeFileWriter::write(const QString& path, const QByteArray& bytes)
{
    return put(path, bytes.constData(), bytes.size()).reason;
}

WholeFileWriter::Outcome WholeFileWriter::put(const QString& path, const char* data, qint64 size)
{
    if (path.isEmpty())
        return failed(ENOENT);
    if (size < 0 || (size > 0 && !data))
        return failed(EINVAL);
    const QString target = finalName(path);
    QByteArray scratch;
    if (const int error = writeBeside(target, { data, size, 0 }, &scratch))
        return failed(error);
    if (g_calls.load()->rename(scratch.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(scratch.constData());
        return failed(error);
    }
    return Outcome();
}

WholeFileWriter::Outcome WholeFileWriter::tryRoom(const QString& path, qint64 size)
{
    if (path.isEmpty())
        return failed(ENOENT);
    // One block of zeros written over and over: a probe needs no buffer of
    // its size.
    static const QByteArray zeros(64 * 1024, '\0');
    QByteArray scratch;
    if (const int error = writeBeside(finalName(path), { zeros.constData(), qMax<qint64>(0, size), zeros.size() },
                                      &scratch))
        return failed(error);
    ::unlink(scratch.constData());
    return Outcome();
}
