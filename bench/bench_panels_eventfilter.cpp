// The main window's application-wide event filter sees every event of the
// program; for the events it does not act on it must stay a few comparisons.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimerEvent>

#include "app/mainwindow.h"
#include "base/texttable.h"

namespace {
// Builds everything on the first call and returns the same window afterwards. The order matters:
// application, then text table, then window. The two pointers are never deleted, so no widget is
// torn down during static destruction.
MainWindow& window()
{
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static TextTable texts;
    static MainWindow* w = [] {
        installTextTable(texts);
        return new MainWindow;
    }();
    return *w;
}

void BM_FilterPaint(benchmark::State& state)
{
    // Fetched before the loop, so building the window is not timed.
    MainWindow& w = window();
    QWidget target;
    QPaintEvent e(QRect(0, 0, 10, 10));
    // The filter is called directly with one reused event, which leaves event creation and Qt's
    // dispatch out of the figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(w.eventFilter(&target, &e));
}
BENCHMARK(BM_FilterPaint);

void BM_FilterTimer(benchmark::State& state)
{
    MainWindow& w = window();
    QObject target;
    QTimerEvent e(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.eventFilter(&target, &e));
}
BENCHMARK(BM_FilterTimer);

void BM_FilterMouseMove(benchmark::State& state)
{
    MainWindow& w = window();
    QWidget target;
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.eventFilter(&target, &e));
}
BENCHMARK(BM_FilterMouseMove);
} // namespace

BENCHMARK_MAIN();
