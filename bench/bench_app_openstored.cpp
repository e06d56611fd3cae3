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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"

namespace {
constexpr int kImageWidth = 640;
constexpr int kImageHeight = 480;
constexpr int kLines = 1000;

// A scratch home, so that the window reads and writes no one's settings.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const QByteArray home = QFile::encodeName(scratch().path());
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/config");
        return new QApplication(argc, argv);
    }();
    return *app;
}

MainWindow& window()
{
    application();
    static TextTable texts;
    static MainWindow* w = [] {
        installTextTable(texts);
        auto* win = new MainWindow;
        win->resize(1600, 1000);
        win->show();
        QApplication::processEvents();
        return win;
    }();
    return *w;
}

// The stored file: a plain image, with lines spread over it when asked.
QString storedFile(int lines)
{
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("stored-%1.tif").arg(lines));
    if (QFileInfo::exists(path))
        return path;
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB888);
    image.fill(QColor(90, 110, 130));
    if (!image.save(path))
        return QString();
    if (lines == 0)
        return path;
    KvShape::setImageBounds(QSizeF(kImageWidth, kImageHeight));
    QRandomGenerator rng(27);
    QList<KvShape*> shapes;
    for (int i = 0; i < lines; ++i) {
        KvShape* line = KvMeasureManager::createShape(eShapeArbLine);
        line->setControlPoints({ QPointF(rng.bounded(kImageWidth - 1), rng.bounded(kImageHeight - 1)),
                                 QPointF(rng.bounded(kImageWidth - 1), rng.bounded(kImageHeight - 1)) });
        line->setName(QStringLiteral("L%1").arg(i + 1));
        shapes << line;
    }
    const bool written = KvMeasureIo::instance().writeToFile(path, 2e6, shapes);
    qDeleteAll(shapes);
    return written ? path : QString();
}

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
    MainWindow& w = window();
    const QString path = storedFile(lines);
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
