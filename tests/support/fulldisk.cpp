#include "tests/support/fulldisk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#include <vector>

#include "tests/support/filesizelimit.h"

namespace kvtest {

namespace {

enum class Space
{
    None,
    Mount,
    UserAndMount,
};

struct OwnSpace
{
    Space space = Space::None;
    // Why there is none.
    std::string why;
};

std::string errorText(int error)
{
    return std::strerror(error);
}

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// A user namespace in which this process keeps its own user and group ids
// (and has the rights over the mount namespace made with it).
bool mapOwnIds(uid_t uid, gid_t gid, std::string* why)
{
    // No group may be dropped by a mapped process: its groups cannot be
    // mapped without the right to set them. A kernel without the file
    // needs no such word.
    if (!writeProcFile("/proc/self/setgroups", "deny") && errno != ENOENT) {
        *why = "setgroups cannot be denied (" + errorText(errno) + ")";
        return false;
    }
    if (!writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n")
        || !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n")) {
        *why = "the ids cannot be mapped (" + errorText(errno) + ")";
        return false;
    }
    return true;
}

OwnSpace enterOwnSpace()
{
    OwnSpace own;
    // The support library's own test stands for a system that refuses them.
    const char* refuse = std::getenv("KVTEST_NO_NAMESPACE");
    if (refuse && *refuse) {
        own.why = "namespaces refused (KVTEST_NO_NAMESPACE)";
        return own;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    std::string refused;
    // Root keeps its rights over every file with a mount namespace alone.
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) == 0)
            own.space = Space::Mount;
        else
            refused = "no mount namespace (" + errorText(errno) + ")";
    }
    // A user namespace is refused once the process has a second thread.
    if (own.space == Space::None) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            std::string why;
            if (mapOwnIds(uid, gid, &why))
                own.space = Space::UserAndMount;
            else
                refused += (refused.empty() ? "" : "; ") + why;
        } else {
            refused += (refused.empty() ? "" : "; ") + ("no user namespace (" + errorText(errno) + ")");
        }
    }
    // What is mounted here stays here, whatever the system's mounts share
    // with each other.
    if (own.space != Space::None && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refused = "the mounts cannot be made private (" + errorText(errno) + ")";
        own.space = Space::None;
    }
    if (own.space == Space::None)
        own.why = refused;
    return own;
}

const OwnSpace& ownSpace()
{
    static const OwnSpace own = enterOwnSpace();
    return own;
}

// Before main(): later, a thread of the program's (Qt's, the test
// framework's) may stand in the way of a user namespace.
const bool g_entered = (ownSpace(), true);

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

int openEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_D)
        ::chmod(path, 0700);
    return 0;
}

int closeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_D || type == FTW_DP)
        return ::chmod(path, 0555) == 0 ? 0 : errno;
    if (type == FTW_F)
        return ::chmod(path, 0444) == 0 ? 0 : errno;
    return 0;
}

} // namespace

FullDisk::FullDisk(size_t bytes)
{
    (void)g_entered;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-fulldisk-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        m_error = std::string("no private folder in ") + pattern + ": " + std::strerror(errno);
        return;
    }
    m_path = name.data();
    if (ownSpace().space == Space::None) {
        m_error = "no tmpfs of its own: " + ownSpace().why + "; a file size limit stands for the full disk";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_error = "a tmpfs cannot be mounted (" + errorText(errno) + "); a file size limit stands for the full disk";
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    m_limit.reset();
    if (m_path.empty())
        return;
    if (m_mounted) {
        ::umount2(m_path.c_str(), MNT_DETACH);
    } else {
        // A read-only folder is opened again first, parents before children.
        ::nftw(m_path.c_str(), openEntry, 16, FTW_PHYS);
        ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ::rmdir(m_path.c_str());
}

int FullDisk::spaceError() const
{
    return m_mounted ? ENOSPC : EFBIG;
}

bool FullDisk::fill(off_t room)
{
    if (m_path.empty())
        return false;
    if (!m_mounted) {
        m_limit.reset(new FileSizeLimit(rlim_t(room)));
        return m_limit->isSet();
    }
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

void FullDisk::empty()
{
    if (m_mounted)
        ::unlink((m_path + "/" + fillerName()).c_str());
    else
        m_limit.reset();
}

bool FullDisk::makeReadOnly()
{
    if (m_path.empty())
        return false;
    if (m_mounted) {
        if (::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            m_error = "the tmpfs cannot be made read-only (" + errorText(errno) + ")";
            return false;
        }
        m_readOnlyError = EROFS;
        return true;
    }
    // Root writes in any folder.
    if (::geteuid() == 0) {
        m_error += "; root without a tmpfs of its own has no read-only folder";
        return false;
    }
    // Every folder and file below too, children before their parents.
    if (const int error = ::nftw(m_path.c_str(), closeEntry, 16, FTW_DEPTH | FTW_PHYS)) {
        m_error = "the folder cannot be made read-only (" + errorText(error < 0 ? errno : error) + ")";
        return false;
    }
    m_readOnlyError = EACCES;
    return true;
}

bool FullDisk::required()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool FullDisk::hasOwnNamespace()
{
    return ownSpace().space != Space::None;
}

std::string FullDisk::nameSpace()
{
    switch (ownSpace().space) {
    case Space::Mount: return "mount namespace";
    case Space::UserAndMount: return "user and mount namespace";
    case Space::None: break;
    }
    return ownSpace().why;
}

} // namespace kvtest
