// The sanitizer build's test launcher: a program is run a second time only
// when it passed every case and the leak checker's tracer then crashed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kTracerCrash = "Tracer caught signal 11: addr=0x46dc0 pc=0x5618b32951ea sp=0x7f41d81ffd40\n"
                                 "==7371==LeakSanitizer has encountered a fatal error.\n";
const char* const kQtPassed = "PASS   : TestX::a()\nTotals: 13 passed, 0 failed, 0 skipped, 0 blacklisted, 175585ms\n";
const char* const kQtFailed = "FAIL!  : TestX::a() 'x' returned FALSE.\nTotals: 12 passed, 1 failed, 0 skipped, 0 blacklisted, 9ms\n";
const char* const kGtPassed = "[----------] Global test environment tear-down\n[  PASSED  ] 4 tests.\n";

struct Case
{
    const char* name;
    std::string first; // what the first run prints; it exits with firstStatus
    int firstStatus;
    std::string later; // what every later run prints; it exits with laterStatus
    int laterStatus;
    int expectedRuns;
    int expectedStatus;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Result
{
    int runs = 0;
    int status = -1;
    std::string output;
};

// Runs the launcher on a stand-in test program: a shell that counts its runs
// in a file and prints the case's texts.
Result launch(const Case& c)
{
    const fs::path dir = fs::temp_directory_path() / ("kv_runtest_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "first") << c.first;
    std::ofstream(dir / "later") << c.later;
    std::ofstream(dir / "program.sh") << "n=$(cat runs 2>/dev/null || echo 0); n=$((n + 1)); echo $n > runs\n"
                                      << "if [ $n -eq 1 ]; then cat first; exit " << c.firstStatus << "; fi\n"
                                      << "cat later; exit " << c.laterStatus << "\n";
    const std::string cmd = "cd '" + dir.string() + "' && '" KV_RUNTEST "' bash program.sh > output 2>&1";
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.output = slurp(dir / "output");
    std::istringstream(slurp(dir / "runs")) >> r.runs;
    fs::remove_all(dir);
    return r;
}

class RunTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(RunTest, RunsAgainOnlyAfterATracerCrashOfAPassedProgram)
{
    const Case& c = GetParam();
    const Result r = launch(c);
    EXPECT_EQ(r.runs, c.expectedRuns) << r.output;
    EXPECT_EQ(r.status, c.expectedStatus) << r.output;
    // The first run's output stays in the log, and a second run says why.
    EXPECT_NE(r.output.find(c.first), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("leak checker's own tracer crashed") != std::string::npos, c.expectedRuns == 2) << r.output;
}

const std::string qtCrash = std::string(kQtPassed) + kTracerCrash;

INSTANTIATE_TEST_SUITE_P(
    Cases, RunTest,
    ::testing::Values(
        Case{"passed", kQtPassed, 0, "", 0, 1, 0},
        Case{"failedWithItsOwnStatus", kQtFailed, 3, "", 0, 1, 3},
        Case{"qtTracerCrashThenPassed", qtCrash, 1, kQtPassed, 0, 2, 0},
        Case{"gtestTracerCrashThenPassed", std::string(kGtPassed) + kTracerCrash, 1, kGtPassed, 0, 2, 0},
        Case{"replayTracerCrashThenPassed", std::string("12 seeds replayed\n") + kTracerCrash, 1, "12 seeds replayed\n", 0,
             2, 0},
        // The second run's result is the test's, whatever it is: no third run.
        Case{"tracerCrashTwice", qtCrash, 1, qtCrash, 1, 2, 1},
        Case{"tracerCrashThenACaseFails", qtCrash, 1, kQtFailed, 1, 2, 1},
        // A crash with a failed case, before the results, or beside a
        // finding is the test's failure.
        Case{"tracerCrashAfterAFailedCase", std::string(kQtFailed) + kTracerCrash, 1, kQtPassed, 0, 1, 1},
        Case{"tracerCrashBeforeTheResults", std::string("PASS   : TestX::a()\n") + kTracerCrash, 1, kQtPassed, 0, 1, 1},
        Case{"tracerCrashBesideAFinding",
             std::string("x.cpp:3:5: runtime error: signed integer overflow\n") + qtCrash, 1, kQtPassed, 0, 1, 1},
        Case{"leakReport", std::string(kQtPassed) + "==1==ERROR: LeakSanitizer: detected memory leaks\n", 23, kQtPassed,
             0, 1, 23}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
