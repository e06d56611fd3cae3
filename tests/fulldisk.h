#pragma once
// A small file system of the test's own (tmpfs), mounted in a new private
// folder and filled to the last block: every write of data into it fails as
// on a full disk, while files can still be made, opened and renamed there.
// It is unmounted and its folder removed when the object goes, also when the
// test fails half-way. Mounting needs root (CI runs as root); elsewhere
// isMounted() is false and error() says why, for the test to skip.
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

class FullDisk
{
public:
    explicit FullDisk(size_t bytes = 512 * 1024)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-fulldisk-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            m_error = std::string("no private folder: ") + std::strerror(errno);
            return;
        }
        m_path = name.data();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_error = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno)
                + "; it needs root)";
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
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
    bool fill(off_t room = 0)
    {
        const std::string filler = m_path + "/" + fillerName();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const std::vector<char> block(4096, 'f');
        // Whole blocks, then single bytes for what a block no longer fits.
        int error = 0;
        for (size_t chunk : { block.size(), size_t(1) }) {
            for (;;) {
                if (::write(fd, block.data(), chunk) >= 0)
                    continue;
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
        }
        if (error == ENOSPC && room > 0) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            if (size < room || ::ftruncate(fd, size - room) != 0)
                error = 0;
        }
        ::close(fd);
        return error == ENOSPC;
    }
    // Gives the space back.
    void empty() { ::unlink((m_path + "/" + fillerName()).c_str()); }

private:
    std::string m_path;
    std::string m_error;
    bool m_mounted = false;
};
