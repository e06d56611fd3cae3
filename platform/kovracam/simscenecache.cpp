/*
 * Keeps generated specimens on disk so that later processes need not compute them again. A key is
 * written out as a fixed header; its hash names the file and a reader compares its bytes in full,
 * so a file for other parameters or another generator version is not taken. store writes under a
 * temporary name, renames the file and then trims the folder to its newest files, while load
 * checks size and header before it reads the body. Both report failure as false.
 */
#include "simscenecache.h"

#include "simscene.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kovracam {

namespace {

namespace fs = std::filesystem;

const char kMagic[8] = {'K', 'V', 'S', 'P', 'E', 'C', 'I', 'M'};
// Layout of the file itself; the generator has its own kSpecimenVersion.
constexpr uint32_t kLayoutVersion = 1;
const char kPrefix[] = "specimen-";
const char kSuffix[] = ".bin";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1, kSuffixLength = sizeof(kSuffix) - 1;
constexpr size_t kNameLength = kPrefixLength + 16 + kSuffixLength;
// A temporary file this old was left by a writer that was stopped midway.
constexpr std::chrono::minutes kStaleTemporary(10);

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Byte counts of the key's pixels and depth map; false for parameters that
// make no specimen.
bool byteCounts(const SimSceneCache::Key& key, uint64_t& pixels, uint64_t& depth)
{
    if (key.width <= 0 || key.height <= 0 || (key.channels != 1 && key.channels != 3))
        return false;
    // Widened before multiplying: 50000 x 50000 is 2.5 billion and would overflow an int.
    const uint64_t n = static_cast<uint64_t>(key.width) * static_cast<uint64_t>(key.height);
    pixels = n * static_cast<uint64_t>(key.channels);
    depth = key.withDepth ? n : 0;
    return true;
}

// The header a file of the key carries, little-endian:
//    0 magic "KVSPECIM"      8 layout version      12 generator version
//   16 width                20 height             24 channels
//   28 with depth (0, 1)    32 seed (64 bits)     40 feature width
//   44 zero                 48 pixel bytes (64)   56 depth bytes (64)
void makeHeader(const SimSceneCache::Key& key, uint64_t pixelBytes, uint64_t depthBytes, uint8_t* h)
{
    // Clears the gap at 44 as well: the hash and the comparison run over the whole header, so a
    // stray byte there would make the same key miss its file.
    std::memset(h, 0, SimSceneCache::kHeaderBytes);
    std::memcpy(h, kMagic, sizeof(kMagic));
    put32(h + 8, kLayoutVersion);
    put32(h + 12, kSpecimenVersion);
    put32(h + 16, static_cast<uint32_t>(key.width));
    put32(h + 20, static_cast<uint32_t>(key.height));
    put32(h + 24, static_cast<uint32_t>(key.channels));
    put32(h + 28, key.withDepth ? 1 : 0);
    put64(h + 32, key.seed);
    put32(h + 40, static_cast<uint32_t>(key.featureWidth));
    put64(h + 48, pixelBytes);
    put64(h + 56, depthBytes);
}

// 64-bit FNV-1a, for the file name.
uint64_t hashBytes(const uint8_t* p, size_t n)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A read may return less than asked, so this goes on until n is used up. End of file counts as
// failure; n = 0 succeeds without a read, as for an empty depth map.
bool readAll(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// mkdir -p; true when the folder is there afterwards.
bool makeFolder(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// A writer's temporary name: a cache file's name, ".", pid, "-", counter, ".tmp".
bool isTemporaryName(const std::string& name)
{
    const size_t tail = sizeof(".tmp") - 1;
    // The length test comes first so that the index kNameLength lies inside the name, with at
    // least one character between the dot and .tmp.
    if (name.size() <= kNameLength + 1 + tail || !SimSceneCache::isCacheName(name.substr(0, kNameLength))
        || name[kNameLength] != '.' || name.compare(name.size() - tail, tail, ".tmp") != 0)
        return false;
    for (size_t i = kNameLength + 1; i < name.size() - tail; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || name[i] == '-'))
            return false;
    return true;
}

} // namespace

SimSceneCache::SimSceneCache(std::string folder) : m_folder(std::move(folder)) {}

// KOVRA_SIM_CACHE goes first and is taken as given, then XDG_CACHE_HOME, then HOME. The result is
// empty for "off" or when none of them serves.
std::string SimSceneCache::folderFromEnvironment()
{
    if (const char* named = std::getenv("KOVRA_SIM_CACHE"))
        return std::strcmp(named, "off") == 0 ? std::string() : std::string(named);
    // Relative paths in either are not used (as the XDG rules say).
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/kovrasim";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/kovrasim";
    return {};
}

std::string SimSceneCache::pathFor(const Key& key) const
{
    uint64_t pixelBytes = 0, depthBytes = 0;
    if (!enabled() || !byteCounts(key, pixelBytes, depthBytes))
        return {};
    uint8_t header[kHeaderBytes];
    makeHeader(key, pixelBytes, depthBytes, header);
    // Both versions are part of the header, so raising either gives new names and the old files
    // are no longer found. Two keys with the same hash would share a name; load tells them apart
    // by the header.
    const uint64_t h = hashBytes(header, kHeaderBytes);
    static const char kHex[] = "0123456789abcdef";
    std::string name = kPrefix;
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(h >> shift) & 0xf];
    return m_folder + "/" + name + kSuffix;
}

bool SimSceneCache::isCacheName(const std::string& name)
{
    if (name.size() != kNameLength || name.compare(0, kPrefixLength, kPrefix) != 0
        || name.compare(kNameLength - kSuffixLength, kSuffixLength, kSuffix) != 0)
        return false;
    // Only lower-case hex digits count, as pathFor writes them. trim deletes by this test, so a
    // looser one could remove files that are not the cache's.
    for (size_t i = kPrefixLength; i < kPrefixLength + 16; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

bool SimSceneCache::load(const Key& key, std::vector<uint8_t>& pixels, std::vector<uint8_t>& depth) const
{
    pixels.clear();
    depth.clear();
    uint64_t pixelBytes = 0, depthBytes = 0;
    if (!enabled() || !byteCounts(key, pixelBytes, depthBytes))
        return false;
    // non-blocking: a pipe in the file's place must not hold the open up
    const int fd = ::open(pathFor(key).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    uint8_t expected[kHeaderBytes], found[kHeaderBytes];
    makeHeader(key, pixelBytes, depthBytes, expected);
    // the size and the header first, so that a stray file allocates nothing
    struct stat st {};
    // The order matters: found is compared only after it has been read in full. A 100 x 50 colour
    // specimen with depth must have the header plus 15000 plus 5000 bytes.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
              && static_cast<uint64_t>(st.st_size) == kHeaderBytes + pixelBytes + depthBytes
              && readAll(fd, found, kHeaderBytes) && std::memcmp(found, expected, kHeaderBytes) == 0;
    if (ok) {
        pixels.resize(static_cast<size_t>(pixelBytes));
        depth.resize(static_cast<size_t>(depthBytes));
        ok = readAll(fd, pixels.data(), pixels.size()) && readAll(fd, depth.data(), depth.size());
    }
    ::close(fd);
    // Leaves no half-read data behind, since SimScene generates into the same vectors after a
    // failure.
    if (!ok) {
        pixels.clear();
        depth.clear();
    }
    return ok;
}

bool SimSceneCache::store(const Key& key, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& depth) const
{
    uint64_t pixelBytes = 0, depthBytes = 0;
    // The sizes are checked against the key so that the header cannot disagree with the data. The
    // folder is made last, after the cheap refusals.
    if (!enabled() || !byteCounts(key, pixelBytes, depthBytes) || pixels.size() != pixelBytes
        || depth.size() != depthBytes || !makeFolder(m_folder))
        return false;
    const std::string path = pathFor(key);
    // unique among processes (pid) and among the threads of one (counter)
    static std::atomic<unsigned> counter {0};
    const std::string temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    // O_EXCL refuses a name that already exists. The temporary file lies in the same folder, so
    // the rename below stays in one file system and replaces the target in one step.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    uint8_t header[kHeaderBytes];
    makeHeader(key, pixelBytes, depthBytes, header);
    bool ok = writeAll(fd, header, kHeaderBytes) && writeAll(fd, pixels.data(), pixels.size())
              && writeAll(fd, depth.data(), depth.size());
    // close comes first in the expression so that it runs after a failed write too. It can also
    // report a late write error, which must stop the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    trim();
    return true;
}

void SimSceneCache::trim() const
{
    struct File
    {
        fs::file_time_type time;
        fs::path path;
    };
    std::vector<File> files;
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(e))
            continue;
        const fs::file_time_type time = it->last_write_time(e);
        if (e)
            continue;
        if (isCacheName(name))
            files.push_back({time, it->path()});
        else if (isTemporaryName(name) && now - time > kStaleTemporary)
            fs::remove(it->path(), e);
    }
    if (files.size() <= static_cast<size_t>(kMaxFiles))
        return;
    // Oldest first by writing time, which load does not renew; the path settles ties.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    // Removes the surplus from the old end: with a limit of 8, ten files would lose entries 0 and
    // 1. A reader that has such a file open can still finish, as POSIX keeps the data until it is
    // closed.
    for (size_t i = 0; i + kMaxFiles < files.size(); ++i)
        fs::remove(files[i].path, ec);
}

} // namespace kovracam
