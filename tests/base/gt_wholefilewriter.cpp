// The whole-file writer with each of its system calls failing in turn, as
// disks fail that show a full disk, a quota or an I/O error only when the
// data is synced or the file closed (network and quota file systems): the
// write says why, a file that was there stays byte for byte, and nothing is
// left beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/wholefilewriter.h"

namespace {

enum class Step
{
    None,
    Open,
    Write,       // the first write fails
    LaterWrite,  // the first write takes part of the bytes, the next fails
    SilentWrite, // a write takes nothing and says nothing
    Fsync,
    Close,
    Rename,
};

// The step that fails, and with what; the calls that reached the system.
Step g_failing = Step::None;
int g_error = 0;
int g_writes = 0;
int g_syncs = 0;

int failWith(int error)
{
    errno = error;
    return -1;
}

const WholeFileWriter::FileCalls kFailingCalls = {
    [](const char* path, int flags, mode_t mode) {
        if (g_failing == Step::Open)
            return failWith(g_error);
        return WholeFileWriter::systemCalls().open(path, flags, mode);
    },
    [](int fd, const void* data, size_t size) -> ssize_t {
        const int n = g_writes++;
        if (g_failing == Step::Write || (g_failing == Step::LaterWrite && n > 0))
            return failWith(g_error);
        if (g_failing == Step::SilentWrite)
            return 0;
        if (g_failing == Step::LaterWrite)
            size = size / 2;
        return WholeFileWriter::systemCalls().write(fd, data, size);
    },
    [](int fd) {
        ++g_syncs;
        if (g_failing == Step::Fsync)
            return failWith(g_error);
        return WholeFileWriter::systemCalls().fsync(fd);
    },
    [](int fd) {
        // The descriptor is closed all the same, as the system does.
        const int result = WholeFileWriter::systemCalls().close(fd);
        if (g_failing == Step::Close)
            return failWith(g_error);
        return result;
    },
    [](const char* from, const char* to) {
        if (g_failing == Step::Rename)
            return failWith(g_error);
        return WholeFileWriter::systemCalls().rename(from, to);
    },
};

class FailingCalls
{
public:
    FailingCalls(Step step, int error)
    {
        g_failing = step;
        g_error = error;
        g_writes = 0;
        g_syncs = 0;
        WholeFileWriter::setFileCalls(&kFailingCalls);
    }
    ~FailingCalls()
    {
        WholeFileWriter::setFileCalls(nullptr);
        g_failing = Step::None;
    }
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TEST(WholeFileWriter, EveryFailingStepKeepsTheOldFileAndSaysWhy)
{
    const struct
    {
        const char* name;
        Step step;
        int error;
        int reported; // the error the write gives
        bool noRoom;
    } cases[] = {
        { "open", Step::Open, EACCES, EACCES, false },
        { "first write, full", Step::Write, ENOSPC, ENOSPC, true },
        { "later write, I/O error", Step::LaterWrite, EIO, EIO, false },
        { "write takes nothing", Step::SilentWrite, 0, ENOSPC, true },
        { "sync, I/O error", Step::Fsync, EIO, EIO, false },
        { "sync, full", Step::Fsync, ENOSPC, ENOSPC, true },
        { "sync, quota", Step::Fsync, EDQUOT, EDQUOT, true },
        { "close, quota", Step::Close, EDQUOT, EDQUOT, true },
        { "close, I/O error", Step::Close, EIO, EIO, false },
        { "rename", Step::Rename, EACCES, EACCES, false },
    };
    const QByteArray old = QByteArray("old content, kept whole\n").repeated(10);
    const QByteArray bytes(100000, 'n');
    for (const auto& c : cases) {
        for (const bool existing : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (existing ? ", over a file" : ", new name"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath("target.bin");
            if (existing) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(old), old.size());
            }

            WholeFileWriter::Outcome outcome;
            {
                const FailingCalls failing(c.step, c.error);
                outcome = WholeFileWriter::put(path, bytes.constData(), bytes.size());
            }
            EXPECT_FALSE(outcome.written());
            EXPECT_EQ(outcome.reason, systemText(c.reported)) << outcome.reason.toStdString();
            EXPECT_EQ(outcome.error, c.reported);
            EXPECT_EQ(outcome.noRoom(), c.noRoom);
            if (existing)
                EXPECT_EQ(fileBytes(path), old);
            else
                EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_EQ(entries(dir.path()), existing ? QStringList{ "target.bin" } : QStringList());

            // The same write through the system's calls goes through.
            EXPECT_EQ(WholeFileWriter::write(path, bytes), QString());
            EXPECT_EQ(fileBytes(path), bytes);
            EXPECT_EQ(entries(dir.path()), QStringList{ "target.bin" });
        }
    }
}

// Every byte is written and synced before the rename.
TEST(WholeFileWriter, WritesSyncsAndReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.bin");
    const QByteArray bytes(3 << 20, 'x');
    {
        const FailingCalls none(Step::None, 0);
        EXPECT_EQ(WholeFileWriter::write(path, bytes), QString());
        EXPECT_EQ(g_syncs, 1);
    }
    EXPECT_EQ(fileBytes(path), bytes);
    EXPECT_EQ(WholeFileWriter::write(path, QByteArray()), QString());
    EXPECT_EQ(fileBytes(path), QByteArray());
    EXPECT_EQ(entries(dir.path()), QStringList{ "target.bin" });
}

// The file replaced keeps its permissions; a link is followed to the file it
// names, and stays a link.
TEST(WholeFileWriter, KeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.csv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const QString link = dir.filePath("link.csv");
    ASSERT_TRUE(QFile::link(file, link));

    EXPECT_EQ(WholeFileWriter::write(link, "new"), QString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(file), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), (QStringList{ "link.csv", "shared.csv" }));
}

// A probe writes, syncs and removes a file of its size beside the target,
// which it leaves alone; it fails as a write of that size would.
TEST(WholeFileWriter, RoomIsTriedWithoutTouchingTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.conf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    {
        const FailingCalls none(Step::None, 0);
        EXPECT_TRUE(WholeFileWriter::tryRoom(path, 200000).written());
        EXPECT_GE(g_writes, 1);
        EXPECT_EQ(g_syncs, 1);
    }
    EXPECT_EQ(fileBytes(path), QByteArray("kept"));
    EXPECT_EQ(entries(dir.path()), QStringList{ "settings.conf" });
    {
        const FailingCalls failing(Step::Fsync, EDQUOT);
        const WholeFileWriter::Outcome probe = WholeFileWriter::tryRoom(path, 200000);
        EXPECT_EQ(probe.reason, systemText(EDQUOT));
        EXPECT_TRUE(probe.noRoom());
    }
    EXPECT_EQ(fileBytes(path), QByteArray("kept"));
    EXPECT_EQ(entries(dir.path()), QStringList{ "settings.conf" });
}
