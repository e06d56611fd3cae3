// Every #include of the program's own code stays within what the table of
// layers (cmake/layers.txt) allows its folder: nothing reaches up into a
// layer that builds on it, or sideways where the table does not say so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Layers
{
    std::map<std::string, std::set<std::string>> mayInclude;   // folder -> folders beside itself
    std::vector<std::string> errors;
};

fs::path sourceRoot()
{
    const char *dir = std::getenv("KV_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(KV_LAYERING_SOURCE_DIR);
}

Layers readLayers(const fs::path &table)
{
    Layers layers;
    std::ifstream in(table);
    if (!in) {
        layers.errors.push_back("cannot read " + table.string());
        return layers;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string folder, other;
        if (!(words >> folder))
            continue;
        if (layers.mayInclude.count(folder))
            layers.errors.push_back(table.string() + ":" + std::to_string(number) + ": " + folder + " listed twice");
        auto &allowed = layers.mayInclude[folder];
        while (words >> other)
            allowed.insert(other);
    }
    for (const auto &[folder, allowed] : layers.mayInclude)
        for (const auto &other : allowed)
            if (!layers.mayInclude.count(other))
                layers.errors.push_back(folder + " may include " + other + ", which has no line of its own");
    return layers;
}

// The table's folder a path (relative to the source root) belongs to: the
// longest listed folder that holds it; empty when none does.
std::string folderOf(const Layers &layers, const std::string &path)
{
    std::string best;
    for (const auto &entry : layers.mayInclude) {
        const std::string &folder = entry.first;
        if (path.compare(0, folder.size() + 1, folder + "/") == 0 && folder.size() > best.size())
            best = folder;
    }
    return best;
}

bool isSource(const fs::path &p)
{
    const auto ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".c";
}

// Top-level folders that hold the program's own code (tests, benchmarks
// and tools may use any layer).
const std::set<std::string> &codeFolders()
{
    static const std::set<std::string> folders = { "base", "app", "camera", "measure", "panels", "livestitch",
                                                   "edf", "platform" };
    return folders;
}

// Where a quoted include is looked for, in the compiler's order: beside the
// including file, then the include paths the targets export.
fs::path resolveInclude(const fs::path &root, const fs::path &file, const std::string &name)
{
    const fs::path candidates[] = { file.parent_path() / name, root / name, root / "platform/include" / name,
                                    root / "platform/common" / name };
    for (const auto &c : candidates)
        if (fs::is_regular_file(c))
            return fs::relative(fs::weakly_canonical(c), fs::weakly_canonical(root));
    return {};
}

bool isGenerated(const std::string &name)
{
    const std::string base = fs::path(name).filename().string();
    return base.rfind("moc_", 0) == 0 || base.rfind("ui_", 0) == 0 || fs::path(name).extension() == ".moc";
}

// Every include of the code that the table does not allow, one line each.
std::vector<std::string> violations(const fs::path &root, const Layers &layers)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<std::string> found;
    for (const auto &top : codeFolders()) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !isSource(entry.path()))
                continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            const std::string from = folderOf(layers, rel);
            if (from.empty()) {
                found.push_back(rel + ": its folder has no line in the table of layers");
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, includeLine))
                    continue;
                const std::string name = m[2];
                const std::string where = rel + ":" + std::to_string(number) + ": ";
                fs::path target;
                if (m[1] == "\"") {
                    if (isGenerated(name))
                        continue;
                    target = resolveInclude(root, entry.path(), name);
                    if (target.empty()) {
                        found.push_back(where + "\"" + name + "\" is not a file of ours (use <> for others)");
                        continue;
                    }
                } else {
                    // An angle include of ours would dodge the check.
                    const std::string first = name.substr(0, name.find('/'));
                    if (!codeFolders().count(first) || !fs::is_regular_file(root / name))
                        continue;
                    target = name;
                }
                const std::string to = folderOf(layers, target.generic_string());
                if (to.empty()) {
                    found.push_back(where + target.generic_string() + " lies in no folder of the table");
                } else if (to != from && !layers.mayInclude.at(from).count(to)) {
                    found.push_back(where + "includes " + target.generic_string() + ", but " + from
                                    + " may not include " + to);
                }
            }
        }
    }
    return found;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &l : lines)
        text += "  " + l + "\n";
    return text;
}

} // namespace

TEST(Layering, EveryIncludeOfTheCodeStaysWithinItsLayer)
{
    const fs::path root = sourceRoot();
    const Layers layers = readLayers(root / "cmake/layers.txt");
    ASSERT_TRUE(layers.errors.empty()) << joined(layers.errors);
    ASSERT_FALSE(layers.mayInclude.empty());
    const auto found = violations(root, layers);
    EXPECT_TRUE(found.empty()) << found.size() << " includes break the layers:\n" << joined(found);
}

// The check itself, on a small tree made here: upward includes (from the
// ground and from a page), a sideways and an allowed include, a folder the
// table lacks, and an include of nothing.
TEST(Layering, TheCheckFindsUpwardSidewaysAndUnknownIncludes)
{
    const fs::path root = fs::temp_directory_path() / ("kv_layering_" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string &rel, const std::string &text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("cmake/layers.txt", "base\nmeasure base\nedf measure base\nlivestitch measure\n"
                              "app panels measure base\npanels base\n");
    write("base/texttable.h", "#include <QString>\n");
    write("base/texttable.cpp", "#include \"texttable.h\"\n#include \"measure/kvview.h\"\n");          // up
    write("app/mainwindow.h", "#include \"base/texttable.h\"\n");
    write("measure/kvview.h", "#include \"base/texttable.h\"\n#include \"moc_kvview.cpp\"\n");
    write("measure/kvshape.cpp", "  #  include \"app/mainwindow.h\"\n");                    // up
    write("edf/edfprocessor.cpp", "#include \"kvview.h\"\n#include \"livestitch/stitch.h\"\n"); // sideways
    write("livestitch/stitch.h", "#include \"measure/kvview.h\"\n");
    write("panels/kvctrlpanel.cpp", "#include <app/mainwindow.h>\n#include \"gone.h\"\n");
    write("camera/kvcamera.cpp", "// a folder without a line\n");

    const Layers layers = readLayers(root / "cmake/layers.txt");
    ASSERT_TRUE(layers.errors.empty()) << joined(layers.errors);
    const auto found = violations(root, layers);
    const std::string text = joined(found);
    fs::remove_all(root);

    EXPECT_NE(text.find("base/texttable.cpp:2: includes measure/kvview.h, but base may not include measure"),
              std::string::npos) << text;
    EXPECT_NE(text.find("measure/kvshape.cpp:1: includes app/mainwindow.h, but measure may not include app"),
              std::string::npos) << text;
    EXPECT_NE(text.find("edf/edfprocessor.cpp:2: includes livestitch/stitch.h, but edf may not include livestitch"),
              std::string::npos) << text;
    EXPECT_NE(text.find("panels/kvctrlpanel.cpp:1: includes app/mainwindow.h, but panels may not include app"),
              std::string::npos) << text;
    EXPECT_NE(text.find("panels/kvctrlpanel.cpp:2: \"gone.h\" is not a file of ours"), std::string::npos) << text;
    EXPECT_NE(text.find("camera/kvcamera.cpp: its folder has no line"), std::string::npos) << text;
    // "kvview.h" beside edf/ does not exist, so it is not taken for measure's.
    EXPECT_NE(text.find("edf/edfprocessor.cpp:1: \"kvview.h\" is not a file of ours"), std::string::npos) << text;
    EXPECT_EQ(found.size(), 7u) << text;
}
