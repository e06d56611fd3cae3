#pragma once
// A full disk of the test's own: a new private folder in which every write
// of data fails as on a full disk, while files can still be made, opened
// and renamed there.
//
// Where it can, it is a small file system (tmpfs) mounted on the folder and
// filled to the last block. A program that uses FullDisk enters, before its
// main() starts any thread, a mount namespace of its own (as root), or a
// user and mount namespace of its own (any other user; the user's ids map
// to themselves, so files stay the user's): the tmpfs is seen by this
// process and its children only, and goes with the process, also when a
// time limit kills it. Where the system refuses both, the folder is a plain
// one, and "full" is a file size limit on the process (RLIMIT_FSIZE): a
// write that would make a file larger than the room left fails with EFBIG
// instead of ENOSPC (spaceError() says which).
//
// The folder is unmounted and removed when the object goes, also when the
// test fails half-way.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace kvtest {

class FileSizeLimit;

class FullDisk
{
public:
    explicit FullDisk(size_t bytes = 512 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // The disk can be had, mounted or as a size limit; else error() says why.
    bool isReady() const { return !m_path.empty(); }
    // It is a file system of its own (else a file size limit).
    bool isMounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    // The folder.
    const std::string& path() const { return m_path; }
    // The name of the file that fills a mounted disk.
    static const char* fillerName() { return ".filler"; }
    // The error a write meets on the filled disk: ENOSPC, or EFBIG under the
    // size limit.
    int spaceError() const;

    // Takes every byte left but `room` (the disk fills part way through a
    // larger write: under the size limit no file grows past `room`); true
    // when a write now fails for want of space.
    bool fill(off_t room = 0);
    // Gives the space back.
    void empty();

    // Nothing more can be written in the folder, for another reason than
    // want of space: the mounted disk is made read-only (EROFS); without a
    // mount, a user other than root gets a folder without write permission
    // (EACCES). False, and error() says why, where neither can be had.
    bool makeReadOnly();
    // The error a write meets then.
    int readOnlyError() const { return m_readOnlyError; }

    // Whether a test whose disk cannot be had fails rather than skips: under
    // CI (the environment variable CI set), where every full-disk test must
    // run.
    static bool required();
    // Whether this process has a mount namespace of its own, and how it
    // stands: "mount namespace", "user and mount namespace", or why it has
    // neither.
    static bool hasOwnNamespace();
    static std::string nameSpace();

private:
    std::string m_path;
    std::string m_error;
    bool m_mounted = false;
    int m_readOnlyError = 0;
    std::unique_ptr<FileSizeLimit> m_limit;
};

} // namespace kvtest

// In a Qt test: goes on when `ready` holds; else skips with the disk's
// error, or fails with it where the disk is required.
#define KVTEST_QT_NEED_DISK(ready, disk)                                                                     \
    do {                                                                                                     \
        if (!(ready)) {                                                                                      \
            if (kvtest::FullDisk::required())                                                                \
                QFAIL((disk).error().c_str());                                                               \
            QSKIP((disk).error().c_str());                                                                   \
        }                                                                                                    \
    } while (false)

// The same in a GoogleTest test.
#define KVTEST_GT_NEED_DISK(ready, disk)                                                                     \
    do {                                                                                                     \
        if (!(ready)) {                                                                                      \
            if (kvtest::FullDisk::required())                                                                \
                FAIL() << (disk).error();                                                                    \
            GTEST_SKIP() << (disk).error();                                                                  \
        }                                                                                                    \
    } while (false)
