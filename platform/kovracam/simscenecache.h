#pragma once
// Disk cache of generated specimens, so that a specimen is made once and
// read back by every later process (each test program, each start of the
// program). One file per parameter set in one folder:
//
//   KOVRA_SIM_CACHE       the folder; set but empty, or "off": no cache
//   otherwise             $XDG_CACHE_HOME/kovrasim, else $HOME/.cache/kovrasim
//                         (absolute paths only; with neither, no cache)
//
// A file is "specimen-<16 hex digits>.bin": a 64-byte header (magic, layout
// and generator versions, the parameters, the byte counts of pixels and
// depth, little-endian) followed by the pixel bytes and the depth bytes. A
// file that does not match its key and size exactly is ignored. Files are
// written under a unique temporary name and renamed into place, so that a
// reader never sees a partial file; the folder keeps the newest kMaxFiles.
// Every failure only means the specimen is generated in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace kovracam {

class SimSceneCache
{
public:
    // The parameters that determine the output of generateSpecimen.
    struct Key
    {
        int width = 0, height = 0, channels = 0;
        bool withDepth = false;
        uint64_t seed = 0;
        int featureWidth = 0;
    };

    static constexpr int kMaxFiles = 32;
    static constexpr size_t kHeaderBytes = 64;

    // An empty folder means no cache: load and store then fail at once.
    explicit SimSceneCache(std::string folder);
    // The folder the environment names (see above); empty for none.
    static std::string folderFromEnvironment();
    static SimSceneCache fromEnvironment() { return SimSceneCache(folderFromEnvironment()); }

    const std::string& folder() const { return m_folder; }
    bool enabled() const { return !m_folder.empty(); }
    // The file of a key (empty when disabled).
    std::string pathFor(const Key& key) const;

    // Reads the specimen of the key; false (and both cleared) when there is
    // no valid file for it. depth is left empty for a key without depth.
    bool load(const Key& key, std::vector<uint8_t>& pixels, std::vector<uint8_t>& depth) const;
    // Writes the specimen (creating the folder when missing), then keeps the
    // folder to kMaxFiles cache files; false, and no file left, on failure.
    bool store(const Key& key, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& depth) const;

    // Whether a file name is one of the cache's own files.
    static bool isCacheName(const std::string& name);

private:
    // Removes the oldest cache files past kMaxFiles, and temporary files
    // that stopped writers left.
    void trim() const;

    std::string m_folder;
};

} // namespace kovracam
