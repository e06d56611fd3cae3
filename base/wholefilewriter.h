#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Puts a whole file in place, or nothing: the bytes go into a new file beside
// the target, which is written, synced to the disk and closed, each step
// checked, and only then renamed over the target. Every file the program
// writes from memory (images, FITS, CSV, the settings file) goes through it.
// Needs no widget.
class WholeFileWriter
{
public:
    // What became of a write.
    struct Outcome
    {
        // Empty when the file is in place; else the system's words for why
        // not, never empty.
        QString reason;
        // The system's error number of the step that failed (0: none).
        int error = 0;

        bool written() const { return reason.isEmpty(); }
        // The file system had no room for the file: full, over a quota, or
        // past the largest file it or the process may write.
        bool noRoom() const;
    };

    // Writes bytes as the whole content of the file at path. Empty when the
    // file is in place; otherwise the reason, never empty, and the file at
    // path (if any) is as it was, byte for byte, and nothing new is left
    // beside it. A path that is a symbolic link writes the file it names;
    // a file that was there gives the new one its permissions.
    static QString write(const QString& path, const QByteArray& bytes);
    static Outcome put(const QString& path, const char* data, qint64 size);

    // Whether a file of `size` bytes can be written beside path: one is
    // written, synced and closed as put() does, then removed; the file at
    // path is not touched.
    static Outcome tryRoom(const QString& path, qint64 size);

    // The system calls a write goes through, so that a test can make one
    // step fail as a disk does that shows its errors only at sync or close
    // (network and quota file systems). Each follows its system call:
    // -1 and errno on failure.
    struct FileCalls
    {
        int (*open)(const char* path, int flags, mode_t mode);
        ssize_t (*write)(int fd, const void* data, size_t size);
        int (*fsync)(int fd);
        int (*close)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static const FileCalls& systemCalls();
    // The calls of every later write; nullptr gives back the system's.
    static void setFileCalls(const FileCalls* calls);
};
