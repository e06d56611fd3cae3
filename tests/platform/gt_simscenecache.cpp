// The disk cache of the simulated specimen: a stored specimen reads back as
// generated and is what a scene shows; damaged and stray files are rejected
// and replaced; the environment picks the folder or turns the cache off; a
// folder that cannot be written leaves nothing; the folder keeps the newest
// files of its own and nothing else is touched.
#include "platform/kovracam/simscene.h"
#include "platform/kovracam/simscenecache.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fulldisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kovracam::SimSceneCache;

// A folder of its own for each test, removed with its contents.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kvsimcache-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Sets (or, with null, unsets) an environment variable for its lifetime.
class EnvironmentValue
{
public:
    EnvironmentValue(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentValue() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

struct Specimen
{
    std::vector<uint8_t> pixels, depth;
};

// Small, so that a test generates in a moment.
const SimSceneCache::Key kColour {96, 64, 3, true, 7, 80};

Specimen generate(const SimSceneCache::Key& k)
{
    Specimen s;
    kovracam::generateSpecimen(k.width, k.height, k.channels, k.seed, k.featureWidth, &s.pixels,
                               k.withDepth ? &s.depth : nullptr);
    return s;
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

void writeFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SimSceneCache, StoredSpecimenReadsBackAsGeneratedAndScenesUseIt)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // a folder that is not there yet: made with its parents
    const SimSceneCache cache(scratch.path() + "/a/b");
    const Specimen made = generate(kColour);
    Specimen back;
    EXPECT_FALSE(cache.load(kColour, back.pixels, back.depth));
    ASSERT_TRUE(cache.store(kColour, made.pixels, made.depth));
    EXPECT_EQ(fs::file_size(cache.pathFor(kColour)), SimSceneCache::kHeaderBytes + 96 * 64 * 4);
    ASSERT_TRUE(cache.load(kColour, back.pixels, back.depth));
    EXPECT_EQ(back.pixels, made.pixels);
    EXPECT_EQ(back.depth, made.depth);

    // grey without depth: a file of its own, read back without a depth map
    const SimSceneCache::Key grey {96, 64, 1, false, 7, 80};
    const Specimen greyMade = generate(grey);
    EXPECT_NE(cache.pathFor(grey), cache.pathFor(kColour));
    EXPECT_FALSE(cache.load(grey, back.pixels, back.depth));
    ASSERT_TRUE(cache.store(grey, greyMade.pixels, greyMade.depth));
    ASSERT_TRUE(cache.load(grey, back.pixels, back.depth));
    EXPECT_EQ(back.pixels, greyMade.pixels);
    EXPECT_TRUE(back.depth.empty());

    // A scene reads its specimen from the cache: one stored with other bytes
    // is what it shows. One with new parameters is generated and stored.
    EnvironmentValue folder("KOVRA_SIM_CACHE", cache.folder().c_str());
    const Specimen marked {std::vector<uint8_t>(made.pixels.size(), 0x5a), std::vector<uint8_t>(made.depth.size(), 0x21)};
    ASSERT_TRUE(cache.store(kColour, marked.pixels, marked.depth));
    kovracam::SimScene scene(96, 64, 3, true, 7, 80);
    EXPECT_EQ(std::vector<uint8_t>(scene.level(0, 1), scene.level(0, 1) + marked.pixels.size()), marked.pixels);
    EXPECT_EQ(std::vector<uint8_t>(scene.depth(1), scene.depth(1) + marked.depth.size()), marked.depth);
    const SimSceneCache::Key other {96, 64, 3, true, 8, 80};
    kovracam::SimScene fresh(96, 64, 3, true, 8, 80);
    ASSERT_TRUE(cache.load(other, back.pixels, back.depth));
    const Specimen otherMade = generate(other);
    EXPECT_EQ(back.pixels, otherMade.pixels);
    EXPECT_EQ(std::vector<uint8_t>(fresh.level(0, 1), fresh.level(0, 1) + back.pixels.size()), otherMade.pixels);
}

TEST(SimSceneCache, DamagedOrStrayFilesAreRejectedAndReplaced)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const SimSceneCache cache(scratch.path());
    const Specimen made = generate(kColour);
    ASSERT_TRUE(cache.store(kColour, made.pixels, made.depth));
    const std::string path = cache.pathFor(kColour);
    const std::vector<char> good = readFile(path);
    ASSERT_EQ(good.size(), SimSceneCache::kHeaderBytes + made.pixels.size() + made.depth.size());

    // the same size under another seed: only the key in the header differs
    const SimSceneCache::Key otherSeed {96, 64, 3, true, 9, 80};
    const Specimen otherMade = generate(otherSeed);
    ASSERT_TRUE(cache.store(otherSeed, otherMade.pixels, otherMade.depth));
    const std::vector<char> wrongKey = readFile(cache.pathFor(otherSeed));
    ASSERT_EQ(wrongKey.size(), good.size());

    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } damaged[] = {
        {"truncated", std::vector<char>(good.begin(), good.end() - 100)},
        {"header only", std::vector<char>(good.begin(), good.begin() + SimSceneCache::kHeaderBytes)},
        {"wrong key", wrongKey},
        {"garbage of the right size", std::vector<char>(good.size(), '\x7f')},
        {"short garbage", std::vector<char>(10, 'x')},
        {"longer than its header says", [&] { auto b = good; b.push_back(0); return b; }()},
        {"empty", {}},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        writeFile(path, d.bytes);
        Specimen back {std::vector<uint8_t>(3, 1), std::vector<uint8_t>(3, 1)};
        EXPECT_FALSE(cache.load(kColour, back.pixels, back.depth));
        EXPECT_TRUE(back.pixels.empty());
        EXPECT_TRUE(back.depth.empty());
        ASSERT_TRUE(cache.store(kColour, made.pixels, made.depth));
        ASSERT_TRUE(cache.load(kColour, back.pixels, back.depth));
        EXPECT_EQ(back.pixels, made.pixels);
        EXPECT_EQ(back.depth, made.depth);
    }
    // nor is a pipe (which must not hold the reader up) or a folder
    Specimen back;
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(cache.load(kColour, back.pixels, back.depth));
    ASSERT_TRUE(cache.store(kColour, made.pixels, made.depth));
    EXPECT_TRUE(cache.load(kColour, back.pixels, back.depth));
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(cache.load(kColour, back.pixels, back.depth));
    // the writers left no temporary files behind
    EXPECT_EQ(namesIn(scratch.path()).size(), 2u);
}

TEST(SimSceneCache, EnvironmentPicksTheFolderOrTurnsItOff)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string home = scratch.path() + "/home", xdg = scratch.path() + "/xdg";
    EnvironmentValue homeValue("HOME", home.c_str());
    {
        EnvironmentValue named("KOVRA_SIM_CACHE", nullptr);
        EnvironmentValue xdgValue("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(SimSceneCache::folderFromEnvironment(), home + "/.cache/kovrasim");
        EnvironmentValue relativeXdg("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ(SimSceneCache::folderFromEnvironment(), home + "/.cache/kovrasim");
        EnvironmentValue absoluteXdg("XDG_CACHE_HOME", xdg.c_str());
        EXPECT_EQ(SimSceneCache::folderFromEnvironment(), xdg + "/kovrasim");
    }
    {
        EnvironmentValue named("KOVRA_SIM_CACHE", nullptr);
        EnvironmentValue xdgValue("XDG_CACHE_HOME", nullptr);
        EnvironmentValue noHome("HOME", nullptr);
        EXPECT_EQ(SimSceneCache::folderFromEnvironment(), "");
    }
    const std::string own = scratch.path() + "/own";
    EnvironmentValue xdgValue("XDG_CACHE_HOME", xdg.c_str());
    for (const char* value : {"off", ""}) {
        SCOPED_TRACE(value);
        EnvironmentValue named("KOVRA_SIM_CACHE", value);
        const SimSceneCache cache = SimSceneCache::fromEnvironment();
        EXPECT_FALSE(cache.enabled());
        const Specimen made = generate(kColour);
        EXPECT_FALSE(cache.store(kColour, made.pixels, made.depth));
        // a scene is generated as before and leaves no file anywhere
        kovracam::SimScene scene(96, 64, 3, true, 7, 80);
        EXPECT_EQ(std::vector<uint8_t>(scene.level(0, 1), scene.level(0, 1) + made.pixels.size()), made.pixels);
        EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>());
    }
    EnvironmentValue named("KOVRA_SIM_CACHE", own.c_str());
    EXPECT_EQ(SimSceneCache::folderFromEnvironment(), own);
    kovracam::SimScene scene(96, 64, 3, true, 7, 80);
    EXPECT_TRUE(fs::is_regular_file(SimSceneCache(own).pathFor(kColour)));
    EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>({"own"}));
}

TEST(SimSceneCache, FolderThatCannotBeWrittenLeavesNothing)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const Specimen made = generate(kColour);
    Specimen back;
    // Tests run as root, whom permissions do not stop: the folder's place
    // is taken by a file.
    writeFile(scratch.path() + "/file", {'x'});
    const SimSceneCache blocked(scratch.path() + "/file/cache");
    EXPECT_FALSE(blocked.store(kColour, made.pixels, made.depth));
    EXPECT_FALSE(blocked.load(kColour, back.pixels, back.depth));
    EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>({"file"}));
    // and a scene made there is generated as usual
    {
        EnvironmentValue named("KOVRA_SIM_CACHE", blocked.folder().c_str());
        kovracam::SimScene scene(96, 64, 3, true, 7, 80);
        EXPECT_EQ(std::vector<uint8_t>(scene.level(0, 1), scene.level(0, 1) + made.pixels.size()), made.pixels);
    }

    // A full disk stops the write midway: the partial file is removed.
    const SimSceneCache cache(scratch.path() + "/full");
    {
        kvtest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(cache.store(kColour, made.pixels, made.depth));
    }
    EXPECT_EQ(namesIn(cache.folder()), std::set<std::string>());
    EXPECT_FALSE(cache.load(kColour, back.pixels, back.depth));
    EXPECT_TRUE(cache.store(kColour, made.pixels, made.depth));
}

// On a full file system a store fails before its file replaces the one
// there: that file stays byte for byte and no temporary file is left.
TEST(SimSceneCache, FullDiskKeepsTheFileThereWhole)
{
    kvtest::FullDisk disk;
    KVTEST_GT_NEED_DISK(disk.isReady(), disk);
    const SimSceneCache cache(disk.path() + "/cache");
    const Specimen made = generate(kColour);
    ASSERT_TRUE(fs::create_directory(cache.folder()));
    const std::string path = cache.pathFor(kColour);
    const std::vector<char> old(1000, 'o');
    writeFile(path, old);
    ASSERT_TRUE(disk.fill());

    EXPECT_FALSE(cache.store(kColour, made.pixels, made.depth));
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(namesIn(cache.folder()), std::set<std::string>({fs::path(path).filename().string()}));

    // with room again the store replaces it
    disk.empty();
    EXPECT_TRUE(cache.store(kColour, made.pixels, made.depth));
    Specimen back;
    EXPECT_TRUE(cache.load(kColour, back.pixels, back.depth));
    EXPECT_EQ(back.pixels, made.pixels);
}

TEST(SimSceneCache, FolderKeepsTheNewestOfItsOwnFilesOnly)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const SimSceneCache cache(scratch.path());
    const auto now = fs::file_time_type::clock::now();
    auto hoursAgo = [&](int h) { return now - std::chrono::hours(h); };
    // 40 cache files, file i made i hours ago
    std::vector<std::string> own;
    for (int i = 0; i < 40; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "specimen-%016x.bin", 0xa000 + i);
        own.push_back(name);
        writeFile(scratch.path() + "/" + name, {'o'});
        fs::last_write_time(scratch.path() + "/" + name, hoursAgo(i + 1));
    }
    // others, older than all: never removed
    const std::vector<std::string> foreign = {"notes.txt", "specimen-0000.bin", "specimen-000000000000000g.bin",
                                              "specimen-000000000000a000.bin.old"};
    for (const std::string& name : foreign) {
        writeFile(scratch.path() + "/" + name, {'f'});
        fs::last_write_time(scratch.path() + "/" + name, hoursAgo(1000));
    }
    // a writer's temporary file: one left long ago goes, a current one stays
    const std::string staleTemporary = own[0] + ".123-0.tmp", liveTemporary = own[1] + ".124-0.tmp";
    writeFile(scratch.path() + "/" + staleTemporary, {'t'});
    fs::last_write_time(scratch.path() + "/" + staleTemporary, hoursAgo(2));
    writeFile(scratch.path() + "/" + liveTemporary, {'t'});

    const Specimen made = generate(kColour);
    ASSERT_TRUE(cache.store(kColour, made.pixels, made.depth));
    // 41 cache files: the 9 oldest go, the new one and the 31 newest stay
    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert(own.begin(), own.begin() + 31);
    expected.insert(fs::path(cache.pathFor(kColour)).filename().string());
    expected.insert(liveTemporary);
    EXPECT_EQ(namesIn(scratch.path()), expected);
    Specimen back;
    EXPECT_TRUE(cache.load(kColour, back.pixels, back.depth));
}

} // namespace
