#pragma once
// A small file system of the test's own (tmpfs), mounted in a new private
// folder and filled to the last block: every write of data into it fails as
// on a full disk, while files can still be made, opened and renamed there.
// It is unmounted and its folder removed when the object goes, also when the
// test fails half-way. Mounting needs root (CI runs as root); elsewhere
// isMounted() is false and error() says why, for the test to skip.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kvtest {

class FullDisk
{
public:
    explicit FullDisk(size_t bytes = 512 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    // The mounted folder.
    const std::string& path() const { return m_path; }
    // The name of the file that fills it.
    static const char* fillerName() { return ".filler"; }

    // Takes every byte left but `room` (the disk fills part way through a
    // larger write); true when a write failed for want of space.
    bool fill(off_t room = 0);
    // Gives the space back.
    void empty();

private:
    std::string m_path;
    std::string m_error;
    bool m_mounted = false;
};

} // namespace kvtest
