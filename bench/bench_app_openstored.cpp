// Opening a stored image through the main window, as the open command does:
// the same TIFF once bare and once holding 1000 measured lines in its
// measurement block. An open counts until the window has drawn the new page
// and the results table. Reported per open: the time and the resident memory
// the open page adds; for the file with lines also what it costs beyond the
// bare image (extra_ms, extra_MB). Runs offscreen unless QT_QPA_PLATFORM
// names another platform (xcb on a display, say).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "bench/support/appbench.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"

namespace {
constexpr int kLines = 1000;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Everything the open left to do, drawing included.
void settle(MainWindow& w)
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    (void)w.grab();
}

struct OpenCost
{
    double ms = 0;
    double mb = 0;
};

OpenCost g_bare;

void openStored(benchmark::State& state, int lines, OpenCost* keep)
{
    MainWindow& w = kvbench::window();
    const QString path = kvbench::storedLinesFile(lines);
    if (path.isEmpty()) {
        state.SkipWithError("the stored file could not be written");
        return;
    }
    double totalMs = 0, worstMb = 0;
    int shapes = -1, rows = -1;
    for (auto _ : state) {
        w.tabWidget()->closeAllExcept(-1);
        settle(w);
        malloc_trim(0);
        const qint64 before = residentBytes();
        QElapsedTimer clock;
        clock.start();
        w.onShowImage(QFileInfo(path));
        settle(w);
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
        totalMs += ms;
        worstMb = std::max(worstMb, double(residentBytes() - before) / (1024.0 * 1024.0));
        KvView* page = w.currentPage();
        shapes = page && page->measureManager() ? page->measureManager()->shapeCount() : -1;
        rows = w.measureInfo()->rowCount();
    }
    if (shapes != lines || rows != lines) {
        state.SkipWithError("the file did not open with all its shapes listed");
        return;
    }
    const double meanMs = state.iterations() > 0 ? totalMs / double(state.iterations()) : 0;
    state.counters["open_ms"] = meanMs;
    state.counters["page_MB"] = worstMb;
    if (keep) {
        keep->ms = meanMs;
        keep->mb = worstMb;
    } else {
        state.counters["extra_ms"] = meanMs - g_bare.ms;
        state.counters["extra_MB"] = worstMb - g_bare.mb;
    }
}

void BM_OpenBareImage(benchmark::State& state)
{
    openStored(state, 0, &g_bare);
}
BENCHMARK(BM_OpenBareImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Open1000StoredLines(benchmark::State& state)
{
    openStored(state, kLines, nullptr);
}
BENCHMARK(BM_Open1000StoredLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
