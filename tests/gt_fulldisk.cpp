// The test support library's full disk, had by every user: a test program
// that uses it is started again as a child, as root and as a user without
// any right to mount, with and without the system's namespaces. In each it
// gets a disk on which a write fails for want of space while files can
// still be made and renamed; a child killed while its disk is filled leaves
// nothing mounted; and where no disk can be had at all, its test fails
// under CI instead of skipping.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/fulldisk.h"

namespace {

constexpr uid_t kNobody = 65534;

std::string g_self;

// What a child printed and how it ended.
struct Child
{
    std::string out;
    int status = -1;
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// A child mode's environment and user.
struct ChildRun
{
    std::string program; // this test program when empty
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE, added
    std::vector<std::string> drop; // names removed
    bool asNobody = false;
};

pid_t start(const ChildRun& run, int* out)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(pipeFds[1]);
        *out = pipeFds[0];
        return pid;
    }
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    for (const std::string& name : run.drop)
        ::unsetenv(name.c_str());
    for (const std::string& e : run.env) {
        const size_t eq = e.find('=');
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (run.asNobody
        && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        std::printf("cannot become an unprivileged user: %s\n", std::strerror(errno));
        ::_exit(120);
    }
    const std::string& program = run.program.empty() ? g_self : run.program;
    std::vector<char*> argv { const_cast<char*>(program.c_str()) };
    for (const std::string& a : run.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::printf("cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(121);
}

std::string readAll(int fd)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    return out;
}

Child runChild(const ChildRun& run)
{
    Child child;
    int out = -1;
    const pid_t pid = start(run, &out);
    if (pid < 0)
        return child;
    child.out = readAll(out);
    ::close(out);
    ::waitpid(pid, &child.status, 0);
    return child;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

// A folder every user may write in, with a copy of this test program that
// every user may start (the build's folder may be closed to others),
// removed with the object.
class SharedFolder
{
public:
    SharedFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-shared-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            return;
        m_path = name.data();
        if (::chmod(name.data(), 01777) != 0)
            return;
        const std::string copy = m_path + "/gt_fulldisk";
        {
            std::ifstream in(g_self, std::ios::binary);
            std::ofstream out(copy, std::ios::binary);
            out << in.rdbuf();
            if (!in || !out)
                return;
        }
        if (::chmod(copy.c_str(), 0755) == 0)
            m_program = copy;
    }
    ~SharedFolder()
    {
        if (!m_path.empty())
            ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }
    const std::string& program() const { return m_program; }

private:
    std::string m_path;
    std::string m_program;
};

// Whether path is a mount point in the mount table of the file given.
bool mountedIn(const char* mountInfo, const std::string& path)
{
    std::ifstream in(mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point ...
        size_t at = 0;
        for (int field = 0; field < 4 && at != std::string::npos; ++field)
            at = line.find(' ', at + 1);
        if (at == std::string::npos)
            continue;
        const size_t end = line.find(' ', at + 1);
        if (line.substr(at + 1, end - at - 1) == path)
            return true;
    }
    return false;
}

std::string field(const std::string& out, const std::string& name)
{
    const size_t at = out.find(name + "=");
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + name.size() + 1;
    return out.substr(from, out.find_first_of(" \n", from) - from);
}

// Child mode "write": a filled disk takes no data but still takes names.
int writeOnAFilledDisk()
{
    kvtest::FullDisk disk;
    std::printf("own=%d mounted=%d (%s)\n", kvtest::FullDisk::hasOwnNamespace() ? 1 : 0, disk.isMounted() ? 1 : 0,
                kvtest::FullDisk::nameSpace().c_str());
    if (!disk.isReady()) {
        std::printf("no disk: %s\n", disk.error().c_str());
        return 2;
    }
    const std::string file = disk.path() + "/new.bin";
    if (!disk.fill()) {
        std::printf("the disk cannot be filled\n");
        return 3;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::printf("no file can be made: %s\n", std::strerror(errno));
        return 4;
    }
    const std::vector<char> data(4096, 'd');
    const ssize_t n = ::write(fd, data.data(), data.size());
    const int error = n < 0 ? errno : 0;
    ::close(fd);
    if (n >= 0 || error != disk.spaceError()) {
        std::printf("a write gave %zd (%s), not %s\n", n, std::strerror(error), std::strerror(disk.spaceError()));
        return 5;
    }
    if (::rename(file.c_str(), (disk.path() + "/renamed.bin").c_str()) != 0) {
        std::printf("no file can be renamed: %s\n", std::strerror(errno));
        return 6;
    }
    disk.empty();
    const int again = ::open((disk.path() + "/renamed.bin").c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = again >= 0 && ::write(again, data.data(), data.size()) == ssize_t(data.size());
    if (again >= 0)
        ::close(again);
    if (!written) {
        std::printf("no room again after empty(): %s\n", std::strerror(errno));
        return 7;
    }
    std::printf("written as on a full disk\n");
    return 0;
}

// Child mode "hold": a filled disk, until the child is killed.
int holdAFilledDisk()
{
    kvtest::FullDisk disk;
    if (!disk.isReady() || !disk.fill())
        return 2;
    std::printf("path=%s mounted=%d\n", disk.path().c_str(), disk.isMounted() ? 1 : 0);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

struct Who
{
    const char* name;
    bool asNobody;
    bool refused; // the system refuses namespaces
};

const Who kEveryone[] = {
    { "this user", false, false },
    { "an unprivileged user", true, false },
    { "this user, no namespaces", false, true },
    { "an unprivileged user, no namespaces", true, true },
};

ChildRun runAs(const Who& who, const SharedFolder& shared, std::vector<std::string> args)
{
    ChildRun run;
    run.program = shared.program();
    run.args = std::move(args);
    run.asNobody = who.asNobody && ::geteuid() == 0;
    run.env = { "TMPDIR=" + shared.path(), "HOME=" + shared.path() };
    if (who.refused)
        run.env.push_back("KVTEST_NO_NAMESPACE=1");
    else
        run.drop.push_back("KVTEST_NO_NAMESPACE");
    return run;
}

} // namespace

// As root and as any other user, with the system's namespaces and without,
// the disk is had: mounted where a namespace of its own was had, else as a
// file size limit.
TEST(FullDisk, EveryUserHasOne)
{
    const SharedFolder shared;
    ASSERT_FALSE(shared.program().empty());
    for (const Who& who : kEveryone) {
        SCOPED_TRACE(who.name);
        const Child child = runChild(runAs(who, shared, { "--child=write" }));
        EXPECT_TRUE(child.exitedWith(0)) << child.out;
        EXPECT_EQ(field(child.out, "mounted"), field(child.out, "own")) << child.out;
        if (who.refused) {
            EXPECT_EQ(field(child.out, "own"), "0") << child.out;
        }
    }
}

// A test killed while its disk is filled (by its time limit) leaves nothing
// mounted, here or in the system's mount table, and an empty folder.
TEST(FullDisk, KilledWithItsDiskFilledLeavesNothingMounted)
{
    const SharedFolder shared;
    ASSERT_FALSE(shared.program().empty());
    for (const Who& who : { kEveryone[0], kEveryone[1] }) {
        SCOPED_TRACE(who.name);
        int out = -1;
        const pid_t pid = start(runAs(who, shared, { "--child=hold" }), &out);
        ASSERT_GT(pid, 0);
        std::string said;
        char c = 0;
        while (said.find('\n') == std::string::npos && ::read(out, &c, 1) == 1)
            said += c;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out);
        const std::string path = field(said, "path");
        ASSERT_FALSE(path.empty()) << said;
        EXPECT_FALSE(mountedIn("/proc/self/mountinfo", path)) << path;
        if (::access("/proc/1/mountinfo", R_OK) == 0) {
            EXPECT_FALSE(mountedIn("/proc/1/mountinfo", path)) << path;
        }
        EXPECT_EQ(::rmdir(path.c_str()), 0) << path << ": " << std::strerror(errno);
        // Whatever the outcome, nothing stays behind this test.
        ::umount2(path.c_str(), MNT_DETACH);
        ::rmdir(path.c_str());
    }
}

// Where no disk can be had at all (here: no folder for it), a full-disk
// test skips, but fails under CI: in a test program of GoogleTest and in
// one of Qt Test.
TEST(FullDisk, UnderCiATestWithoutItsDiskFails)
{
    const char* bin = std::getenv("KV_BIN_DIR");
    ASSERT_TRUE(bin && *bin) << "KV_BIN_DIR names the build's program folder";
    const std::string qtTest = std::string(bin) + "/base_tst_settingsfileguard";
    ASSERT_EQ(::access(qtTest.c_str(), X_OK), 0) << qtTest;
    for (const bool ci : { false, true }) {
        SCOPED_TRACE(ci ? "under CI" : "elsewhere");
        ChildRun run;
        run.env = { "TMPDIR=/nonexistent/kv-no-folder", "QT_QPA_PLATFORM=offscreen" };
        if (ci)
            run.env.push_back("CI=true");
        else
            run.drop.push_back("CI");

        run.args = { "--child=needed" };
        const Child gt = runChild(run);
        EXPECT_TRUE(ci ? !gt.exitedWith(0) : gt.exitedWith(0)) << gt.out;
        EXPECT_NE(gt.out.find(ci ? "[  FAILED  ]" : "[  SKIPPED ]"), std::string::npos) << gt.out;
        EXPECT_NE(gt.out.find("no private folder"), std::string::npos) << gt.out;

        run.program = qtTest;
        run.args = { "fullDiskKeepsTheFile" };
        const Child qt = runChild(run);
        EXPECT_TRUE(ci ? !qt.exitedWith(0) : qt.exitedWith(0)) << qt.out;
        EXPECT_NE(qt.out.find(ci ? "FAIL!  : TestSettingsFileGuard::fullDiskKeepsTheFile()"
                                 : "SKIP   : TestSettingsFileGuard::fullDiskKeepsTheFile()"),
                  std::string::npos)
            << qt.out;
    }
}

// Run only as the child of the test above.
TEST(FullDiskChild, Needed)
{
    kvtest::FullDisk disk;
    KVTEST_GT_NEED_DISK(disk.isReady(), disk);
    ADD_FAILURE() << "a disk without a folder: " << disk.path();
}

int main(int argc, char** argv)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--child=write")
        return writeOnAFilledDisk();
    if (mode == "--child=hold")
        return holdAFilledDisk();
    ::testing::GTEST_FLAG(filter) = mode == "--child=needed" ? "FullDiskChild.*" : "-FullDiskChild.*";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
