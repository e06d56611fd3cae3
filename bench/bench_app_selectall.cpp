// Select all (Ctrl+A) over a large page, as a user does it: a stored TIFF
// whose measurement block holds 70000 lines is opened through the main
// window once, the image takes the keyboard, and Ctrl+A goes to it; Escape
// clears the selection between iterations. Reported per select-all:
// - select_ms: the key handled: every shape selected in the page's manager,
//   the results table's selection set and its rows refreshed (goal: under
//   2000);
// - window_ms: from the key until the window has handled every event that
//   followed, its repaint included (offscreen, the window paints there);
// - canvas_ms and canvas_none_ms: one repaint of the page's canvas with
//   every shape selected and with none, what any repaint of this page costs
//   (70000 lines with their labels), for comparison with window_ms;
// - selected: the shapes selected (must equal shapes), and open_ms for the
//   open itself.
// Runs offscreen unless QT_QPA_PLATFORM names another platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "bench/support/appbench.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "measure/kvwidget.h"

namespace {
constexpr int kLines = 70000;

// Every event that is waiting, the window's repaint among them.
void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

double paintMs(QWidget* widget)
{
    QElapsedTimer clock;
    clock.start();
    (void)widget->grab();
    return clock.nsecsElapsed() / 1e6;
}

int selectedShapes(KvMeasureManager* m)
{
    int n = 0;
    for (int i = 0; i < m->shapeCount(); ++i)
        n += m->shapeAt(i)->isSelected() ? 1 : 0;
    return n;
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

void BM_SelectAll70000StoredLines(benchmark::State& state)
{
    MainWindow& w = kvbench::window();
    const QString path = kvbench::storedLinesFile(kLines);
    if (path.isEmpty()) {
        state.SkipWithError("the stored file could not be written");
        return;
    }
    w.tabWidget()->closeAllExcept(-1);
    settle();
    QElapsedTimer openClock;
    openClock.start();
    w.onShowImage(QFileInfo(path));
    settle();
    const double openMs = openClock.nsecsElapsed() / 1e6;
    KvView* page = w.currentPage();
    KvMeasureManager* m = page ? page->measureManager() : nullptr;
    if (!m || m->shapeCount() != kLines || w.measureInfo()->rowCount() != kLines) {
        state.SkipWithError("the file did not open with all its shapes listed");
        return;
    }
    // The image has the keyboard, as after a user's click on it.
    QWidget* canvas = page->findChild<KvWidget*>();
    if (!canvas) {
        state.SkipWithError("the page has no canvas");
        return;
    }
    canvas->setFocus();
    double selectMs = 0, windowMs = 0, canvasMs = 0, canvasNoneMs = 0;
    int selected = 0;
    for (auto _ : state) {
        sendKey(canvas, Qt::Key_Escape, Qt::NoModifier);
        settle();
        canvasNoneMs += paintMs(canvas);
        QElapsedTimer clock;
        clock.start();
        sendKey(canvas, Qt::Key_A, Qt::ControlModifier);
        const double handled = clock.nsecsElapsed() / 1e6;
        settle();
        const double drawn = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(handled / 1e3);
        selectMs += handled;
        windowMs += drawn;
        canvasMs += paintMs(canvas);
        selected = selectedShapes(m);
    }
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["open_ms"] = openMs;
    state.counters["select_ms"] = selectMs / n;
    state.counters["window_ms"] = windowMs / n;
    state.counters["canvas_ms"] = canvasMs / n;
    state.counters["canvas_none_ms"] = canvasNoneMs / n;
    state.counters["selected"] = selected;
    state.counters["shapes"] = m->shapeCount();
    if (selected != kLines)
        state.SkipWithError("select all did not select every shape");
}
BENCHMARK(BM_SelectAll70000StoredLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
