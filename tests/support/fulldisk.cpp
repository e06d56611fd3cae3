#include "tests/support/fulldisk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kvtest {

FullDisk::FullDisk(size_t bytes)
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
        m_error = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno) + "; it needs root)";
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty())
        ::rmdir(m_path.c_str());
}

bool FullDisk::fill(off_t room)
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

void FullDisk::empty() { ::unlink((m_path + "/" + fillerName()).c_str()); }

} // namespace kvtest
