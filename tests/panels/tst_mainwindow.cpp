/*
 * Drives a real MainWindow through its accessors, signals, key presses and synthetic events, and
 * checks its docks, tool bars, status items, tabs, calibration, file names, shape editing and
 * closing. Tests that need a window build it on the stack, so the settings store is what carries
 * state from one window to the next. init() empties that store before each test, and tests that
 * need stored values write them before they construct the window. Calls that might open a modal
 * box run inside closeModalsDuring() or answerModalsDuring(), whose returned texts tell which
 * boxes appeared. The prompts of KvViewPrompt can be replaced by lambdas, and cleanup() takes
 * those out again.
 */
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QtTest>

#include "base/appglobals.h"
#include "base/kvmessagebox.h"
#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "measure/kvviewprompt.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvnavbar.h"
#include "support_panels.h"
#include "tests/support/programsettings.h"

namespace {
// The receiver count of a signal, which QObject keeps to itself: reached
// through a pointer to QObject's own member, so no object is cast to a
// type it is not.
struct ReceiverPeek : QObject
{
    // Naming receivers() through ReceiverPeek satisfies the protected access, yet the expression
    // still has the type of a QObject member pointer, because QObject is where the function is
    // declared. That is why it can be applied to any QObject. The signal must be wrapped in
    // SIGNAL(), since receivers() expects the prefix that macro adds. Connections made with
    // function pointers or lambdas are counted as well as string-based ones.
    static int count(const QObject* o, const char* signal)
    {
        int (QObject::*receivers)(const char*) const = &ReceiverPeek::receivers;
        return (o->*receivers)(signal);
    }
};

// The delta is the vertical angle, where 120 is one notch of an ordinary wheel. sendEvent()
// delivers at once and lets filters installed on the application see the event first, which
// wheelOverSliderIsSwallowed() depends on. It does not take ownership, so the event may live on
// the stack.
void sendWheel(QObject* target, int delta)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}
} // namespace

// Private slots are the tests. A slot whose name ends in _data fills the table for the slot of the
// same name without that ending, so the two must be renamed together.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionShowsDocksAndBars();
    void statusItemsInOrderAndHiddenWhileEmpty();
    void fileToolBarActionsInOrder();
    void addViewTitles();
    void addViewSelectsOpenTitle();
    void closingLastTabClearsPageState();
    void calibrationAndUnitInForce();
    void storedCalibrationIndexIsClampedToTheList_data();
    void storedCalibrationIndexIsClampedToTheList();
    void storedCalibrationShowsItsUnitAtStartAndAfterRestart();
    void imagePageKeepsItsResolution();
    void makeSaveFileName();
    void makeSaveFileNameReportsUnmakeableFolder();
    void handleErrorTexts_data();
    void handleErrorTexts();
    void triggerRangeWarning_data();
    void triggerRangeWarning();
    void wheelOverSliderIsSwallowed();
    void wheelOverTabsStepsZoom();
    void infoButtonTogglesMeasureDock();
    void foldAndUnfoldSideDock();
    void acceptedCloseWritesSettings();
    void keysNudgeAndDeleteShapes();
    void cancelledCloseKeepsEverything();
    void cancelledSaveStopsTheClose();
    void dockSizesFollowTheUsersDrag();
    void undoStateMarksOpenedFilesOnly();
    void unreadLanguageFileIsSaidInTheStatusBar();
    void everyEnabledControlReachesAHandler();
};

// Runs once before any other slot, so the program setup is done before the first MainWindow
// exists.
void TestMainWindow::initTestCase()
{
    kvtest::setUpProgram();
}

// Clearing before a test rather than after it also covers a first test that would find old values.
// Several tests check that a key is absent, and windows closed in earlier tests write their
// settings, so without this the outcome would depend on the order of the tests. It runs for each
// data row too.
void TestMainWindow::init()
{
    kvtest::programSettings().clear();
}

// The lambdas a test installs capture that test's local variables by reference, so they must not
// outlive it. Doing this here instead of at the end of the test covers a check that fails and
// returns early.
void TestMainWindow::cleanup()
{
    KvViewPrompt::setAsker({});
    KvViewPrompt::setSaveNameAsker({});
}

// Where a widget lies in the window.
static QRect inWindow(const QWidget* widget, const QWidget* window)
{
    // The window must be an ancestor of the widget, as mapTo() requires. QRect::right() and
    // bottom() name the last pixel inside the rectangle, so the strict comparisons in the tests
    // mean that two widgets share no pixel while direct neighbours still pass.
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

void TestMainWindow::constructionShowsDocksAndBars()
{
    MainWindow w;
    // The constructor publishes the window in this static pointer, so it must already be set
    // before show().
    QCOMPARE(MainWindow::instance, &w);
    w.setWindowState(Qt::WindowMaximized); // as the program shows it
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));

    // The window and all it needs fit its screen, and everything below lies
    // inside it.
    QVERIFY(w.screen());
    const QRect screen = w.screen()->availableGeometry();
    // Takes the larger value in each direction, so that a minimum set by hand and one asked for by
    // the layout both count: 800x0 and 640x600 would give 800x600.
    const QSize needed = w.minimumSize().expandedTo(w.minimumSizeHint());
    const QString sizes = QStringLiteral("%1x%2 needing %3x%4 on %5x%6")
                              .arg(w.width())
                              .arg(w.height())
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(screen.width())
                              .arg(screen.height());
    QVERIFY2(screen.contains(w.geometry()), qPrintable(sizes));
    QVERIFY2(needed.width() <= screen.width() && needed.height() <= screen.height(), qPrintable(sizes));

    // The camera side dock at the left, with its fold-away button on top and
    // the control panel in it; the bar it folds into is hidden.
    QDockWidget* side = w.sideDock();
    // Measured while the measurement dock is still hidden. Opening that dock moves the lower edge
    // of the pages, so the check further down measures the tab widget again instead of using this
    // rectangle.
    const QRect tabs = inWindow(w.tabWidget(), &w);
    QVERIFY(side->isVisible());
    QCOMPARE(side->windowTitle(), textById("ids_camera"));
    const QRect sideRect = inWindow(side, &w);
    QVERIFY(w.rect().contains(sideRect));
    QVERIFY(sideRect.right() < tabs.left());
    QPushButton* fold = w.dockTitle()->hideButton();
    QVERIFY(fold->isVisible());
    // An icon whose image could not be loaded yields a null pixmap, while the button itself would
    // still be visible.
    QVERIFY(!fold->icon().pixmap(16, 16).isNull());
    // The button's top edge lies less than one button height below the top of the dock, so nothing
    // as tall as the button fits above it.
    QVERIFY(inWindow(fold, &w).top() - sideRect.top() < fold->height());
    QVERIFY(side->isAncestorOf(w.ctrlPanel()));
    QVERIFY(w.ctrlPanel()->isVisible());
    QVERIFY(inWindow(w.ctrlPanel(), &w).top() >= inWindow(fold, &w).bottom());
    QVERIFY(!w.dockBar()->isVisible());

    // The file, measurement and processing tool bars in one line above the
    // pages, in that order; each button shows its icon and has a tip. A bar
    // that does not fit the screen keeps the rest behind its extension
    // button. No page is open.
    const QList<QToolBar*> bars = {w.fileBar(), w.measureBar(), w.advBar()};
    for (int i = 0; i < bars.size(); ++i) {
        QToolBar* bar = bars[i];
        QVERIFY2(bar->isVisible(), qPrintable(QString::number(i)));
        const QRect rect = inWindow(bar, &w);
        QVERIFY(w.rect().contains(rect));
        QVERIFY(rect.bottom() < tabs.top());
        if (i > 0)
            QVERIFY(inWindow(bars[i - 1], &w).right() < rect.left());
        // This is the object name Qt gives to the button that opens the overflow of a tool bar.
        // The pointer may be null, so it is tested before use below.
        const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        int shown = 0;
        for (QAction* action : bar->actions()) {
            // Plain actions are represented by a tool button. For a separator or an embedded
            // widget such as a combo box the cast gives null, and the action is skipped, since the
            // demand for an icon and a tip is meant for buttons.
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button || !action->isVisible())
                continue;
            const QString tip = button->toolTip();
            QVERIFY2(!tip.isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), qPrintable(tip));
            // An action that is visible while its button is not has been moved behind the
            // extension, which is accepted only if the extension button itself can be seen.
            if (button->isVisible())
                ++shown;
            else
                QVERIFY2(extension && extension->isVisible(), qPrintable(tip));
        }
        // Without this a bar squeezed so far that all its buttons sit behind the extension would
        // pass the checks above.
        QVERIFY2(shown > 0, qPrintable(QString::number(i)));
    }
    const QRect fileRect = inWindow(w.fileBar(), &w);
    QVERIFY(!w.advBar()->stitchAction()->isEnabled());
    QVERIFY(!w.advBar()->edfAction()->isEnabled());
    QCOMPARE(w.tabWidget()->count(), 0);

    // A right click on the tool bars offers no menu to hide them.
    bool menuShown = false;
    // A menu opened with exec() runs its own event loop, and sendEvent() would not return until it
    // closes. The zero-interval timer also fires inside that loop, so it can note the popup and
    // close it. A menu opened without blocking is caught by the processEvents() call after the
    // event is sent.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    closer.start();
    // Turns the centre from window coordinates into the bar's own. For a bar at (0, 30) of size
    // 200x40 the centre is (99, 49), which becomes (99, 19).
    const QPoint onBar = fileRect.center() - fileRect.topLeft();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onBar, w.fileBar()->mapToGlobal(onBar));
    // If the bar ignores the event it passes on to its parents, and so reaches the main window,
    // where QMainWindow by default offers a menu for switching docks and tool bars on and off.
    QCoreApplication::sendEvent(w.fileBar(), &rightClick);
    QCoreApplication::processEvents();
    closer.stop();
    QVERIFY(!menuShown);

    // The measurement dock starts hidden; shown, it lies below the pages and
    // right of the side dock, which keeps the window's whole height, and
    // its results start at its top edge, under no title strip.
    QDockWidget* measure = w.measureDock();
    QVERIFY(!measure->isVisible());
    w.infoButton()->click();
    // Waits for a height as well as for visibility, because the geometry compared next is only
    // meaningful once the layout has given the dock its place.
    QTRY_VERIFY_WITH_TIMEOUT(measure->isVisible() && measure->height() > 0, kvtest::kWaitMs);
    const QRect measureRect = inWindow(measure, &w);
    const QRect sideNow = inWindow(side, &w);
    QVERIFY(w.rect().contains(measureRect));
    QVERIFY(measureRect.top() > inWindow(w.tabWidget(), &w).bottom());
    QVERIFY(measureRect.left() > sideNow.right());
    QVERIFY(sideNow.bottom() >= measureRect.bottom());
    // The position is relative to the dock itself, so a title strip would push the content down by
    // the height of that strip. One pixel is tolerated.
    QVERIFY2(measure->widget()->y() <= 1, qPrintable(QString::number(measure->widget()->y())));

    // Every panel of the visible list shown and not compact, each with its
    // fold-away button; hidden variants stay out of the bar.
    QVERIFY(!w.ctrlPanel()->visiblePanels().isEmpty());
    QCOMPARE(w.dockBar()->panels(), w.ctrlPanel()->visiblePanels());
    for (KvPanel* p : w.ctrlPanel()->visiblePanels()) {
        QVERIFY(p->isVisible());
        QVERIFY(!p->isCompact());
    }

    // Folded away, the side dock leaves its bar at the window's left edge.
    fold->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.dockBar()->isVisible(), kvtest::kWaitMs);
    const QRect barRect = inWindow(w.dockBar(), &w);
    QVERIFY(w.rect().contains(barRect));
    QVERIFY(barRect.right() < inWindow(w.tabWidget(), &w).left());
    // sideRect still holds the place the dock had before it was folded, so this compares the bar
    // with the dock it stands in for.
    QVERIFY(barRect.left() <= sideRect.left());
}

void TestMainWindow::statusItemsInOrderAndHiddenWhileEmpty()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    // The tests address items by position: 0 carries the auto capture text, 1 the recording, 2 the
    // frame rate, 3 the temperature and 4 the image size. A change of order in the window must be
    // followed here and in closingLastTabClearsPageState().
    const QList<KvStatusBarItem*> items = w.statusItems();
    QCOMPARE(items.size(), 6);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->parentWidget() != nullptr, true);
        // isHidden() reports the item's own state and does not depend on whether its parents are
        // on screen, which isVisible() would.
        QVERIFY(items[i]->isHidden());
        // Shown ones stand left to right in the order of the list.
        items[i]->setText(QStringLiteral("x"));
    }
    // Lets the layout place the items that have just received text; before that their x positions
    // are not settled.
    QCoreApplication::processEvents();
    for (int i = 1; i < items.size(); ++i)
        QVERIFY2(items[i - 1]->mapTo(&w, QPoint()).x() < items[i]->mapTo(&w, QPoint()).x(), qPrintable(QString::number(i)));

    // The control panel's texts reach their items.
    emit w.ctrlPanel()->notifyFpsInfo(QStringLiteral("25 fps"));
    QCOMPARE(items[2]->text(), QStringLiteral("25 fps"));
    // Item 3 still shows the "x" from the loop above, so this proves that an empty text hides an
    // item that was showing.
    emit w.ctrlPanel()->notifyTempInfo(QString());
    QVERIFY(items[3]->isHidden());
    emit w.ctrlPanel()->notifyAutoCapInfo(QStringLiteral("3/10"));
    QCOMPARE(items[0]->text(), QStringLiteral("3/10"));
    emit w.ctrlPanel()->notifyRecordInfo(QStringLiteral("rec"));
    QCOMPARE(items[1]->text(), QStringLiteral("rec"));
}

void TestMainWindow::fileToolBarActionsInOrder()
{
    MainWindow w;
    const QList<QAction*> acts = w.fileBar()->actions();
    QCOMPARE(acts.size(), 7);
    QCOMPARE(acts[0], w.openAction());
    QCOMPARE(acts[1], w.saveAction());
    QCOMPARE(acts[2], w.quickSaveAction());
    QCOMPARE(acts[3], w.timeLapseAction());
    // The combo box is embedded in the bar through an action of its own, so it is found by asking
    // the bar for that action's widget. The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(w.fileBar()->widgetForAction(acts[4]), static_cast<QWidget*>(w.zoomCombo()));
    QCOMPARE(acts[5], w.optionsAction());
    QCOMPARE(acts[6], w.aboutAction());

    QVERIFY(w.openAction()->isEnabled());
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!w.quickSaveAction()->isEnabled());
    QVERIFY(!w.timeLapseAction()->isEnabled());
    QVERIFY(w.optionsAction()->isEnabled());
    QVERIFY(w.aboutAction()->isEnabled());
    QCOMPARE(w.openAction()->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(w.saveAction()->shortcut(), QKeySequence(QKeySequence::Save));
    // The zoom steps are filled in when the first page is added, so the combo is still empty here.
    QCOMPARE(w.zoomCombo()->count(), 0);
    QCOMPARE(w.openAction()->text(), textById("ids_open"));

    // The action starts disabled and follows this call alone, as no page has been opened.
    w.setTimeLapseEnabled(true);
    QVERIFY(w.timeLapseAction()->isEnabled());
}

// An empty title asks for the plain counter, the EDF and stitch texts each get a counter of their
// own, and other titles are used as given. The argument of createImageView() says whether the page
// starts as modified, which adds the star to its title.
void TestMainWindow::addViewTitles()
{
    MainWindow w;
    KvTabWidget* tabs = w.tabWidget();

    // Opened files (not modified) get plain counters.
    KvImageView* a = w.createImageView(false);
    // The tab widget is already the parent before addView() is called, so a page that never
    // becomes a tab is still a child of it.
    QCOMPARE(a->parentWidget(), static_cast<QWidget*>(tabs));
    w.addView(a, QString(), 40, 30, 0.0, true);
    KvImageView* b = w.createImageView(false);
    w.addView(b, QString(), 40, 30, 0.0, true);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("1"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("2"));
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(w.currentPage(), static_cast<KvView*>(b));

    // Counters only grow; a modified page is marked.
    QVERIFY(tabs->closeAllExcept(-1));
    QCOMPARE(tabs->count(), 0);
    KvImageView* c = w.createImageView(true);
    w.addView(c, QString(), 40, 30, 0.0, false);
    // The tab bar was emptied, yet the count goes on from 2 to 3, so a title is not used twice
    // within the life of a window.
    QCOMPARE(tabs->tabText(0), QStringLiteral("3*"));

    // The EDF and stitch titles count on their own.
    KvImageView* e1 = w.createImageView(false);
    w.addView(e1, textById("ids_edf"), 40, 30, 0.0, true);
    KvImageView* s1 = w.createImageView(false);
    w.addView(s1, textById("ids_stitch"), 40, 30, 0.0, true);
    QCOMPARE(tabs->tabText(1), textById("ids_edf") + "1");
    QCOMPARE(tabs->tabText(2), textById("ids_stitch") + "1");

    // A named page keeps its name; null pages are refused.
    KvImageView* named = w.createImageView(false);
    w.addView(named, QStringLiteral("sample.png"), 40, 30, 0.0, true);
    QCOMPARE(tabs->tabText(3), QStringLiteral("sample.png"));
    // The count stays at four: the pages titled "3*", the EDF one, the stitch one and
    // "sample.png".
    w.addView(nullptr, QStringLiteral("none"), 1, 1, 0.0, true);
    QCOMPARE(tabs->count(), 4);

    // The page got its grey image of the given size.
    QCOMPARE(named->imageSize(), QSize(40, 30));
}

// A title that is already open is selected instead of being opened a second time. The page passed
// in is then not added, and the caller keeps the duty of deleting it.
void TestMainWindow::addViewSelectsOpenTitle()
{
    MainWindow w;
    KvTabWidget* tabs = w.tabWidget();
    KvImageView* first = w.createImageView(false);
    w.addView(first, QStringLiteral("a.png"), 10, 10, 0.0, true);
    KvImageView* other = w.createImageView(false);
    w.addView(other, QStringLiteral("b.png"), 10, 10, 0.0, true);
    QCOMPARE(tabs->currentIndex(), 1);

    KvImageView* again = w.createImageView(false);
    w.addView(again, QStringLiteral("a.png"), 10, 10, 0.0, true);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(w.selectTabByTitle(QStringLiteral("b.png")));
    QCOMPARE(tabs->currentIndex(), 1);
    // Titles are matched with regard to upper and lower case.
    QVERIFY(!w.selectTabByTitle(QStringLiteral("B.png")));
    // A modified page is still found by its file name.
    tabs->setCurrentModified(true);
    QVERIFY(tabs->tabText(1) != QStringLiteral("b.png"));
    // Moves away from the tab first; otherwise the index would be 1 even if selectTabByTitle() did
    // nothing.
    tabs->setCurrentIndex(0);
    QVERIFY(w.selectTabByTitle(QStringLiteral("b.png")));
    QCOMPARE(tabs->currentIndex(), 1);
    // This page was turned away because "a.png" was already open, so no tab holds it and it is
    // deleted by hand.
    delete again;
}

void TestMainWindow::closingLastTabClearsPageState()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    KvImageView* page = w.createImageView(true);
    w.addView(page, QString(), 64, 48, 0.0, true);

    // The first page fills the zoom combo once and enables what applies.
    QCOMPARE(w.zoomCombo()->count(), 13);
    QCOMPARE(w.zoomCombo()->itemText(0), QStringLiteral("10%"));
    QCOMPARE(w.zoomCombo()->itemText(12), QStringLiteral("400%"));
    QVERIFY(w.zoomCombo()->isEnabled());
    QVERIFY(w.saveAction()->isEnabled());
    QVERIFY(!w.quickSaveAction()->isEnabled());
    QCOMPARE(w.statusItems()[4]->text(), QStringLiteral("64 x 48"));
    QVERIFY(!w.statusItems()[4]->isHidden());

    // Item 0 does not belong to the page, so its text has to survive the closing of the last tab
    // while items 1 to 5 are hidden.
    w.statusItems()[0]->setText(QStringLiteral("time lapse"));
    // Taking a tab out of a QTabWidget does not delete its page, hence the separate delete.
    w.tabWidget()->removeTab(0);
    delete page;
    QCOMPARE(w.currentPage(), nullptr);
    QVERIFY(!w.zoomCombo()->isEnabled());
    // The steps stay in the combo while it is disabled, so a later page must not add them a second
    // time.
    QCOMPARE(w.zoomCombo()->count(), 13);
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!w.quickSaveAction()->isEnabled());
    for (int i = 1; i < 6; ++i)
        QVERIFY(w.statusItems()[i]->isHidden());
    QCOMPARE(w.statusItems()[0]->text(), QStringLiteral("time lapse"));
}

// The calibration index counts from 1, because 0 stands for "NA": index 3 selects the entry stored
// at position 2, which is "M2" with the resolution 250000. The middle entry has the resolution 0
// on purpose, for the check that measuring then falls back to pixels.
void TestMainWindow::calibrationAndUnitInForce()
{
    {
        // The inner block ends the life of this object before the window is built, so the values
        // are written out by the time the window reads them.
        QSettings s = kvtest::programSettings();
        s.beginWriteArray("Calibration", 3);
        const double res[] = { 1000.0, 0.0, 250000.0 };
        for (int i = 0; i < 3; ++i) {
            s.setArrayIndex(i);
            s.setValue("Magnification", QStringLiteral("M%1").arg(i));
            s.setValue("Resolution", res[i]);
            s.setValue("Unit", 2);
        }
        s.endArray();
        s.setValue("CalibrationIndex", 3);
    }
    MainWindow w;
    QCOMPARE(w.magnifyIndex(), 3);
    QCOMPARE(w.currentCalibration().magnification, QStringLiteral("M2"));
    QCOMPARE(w.currentResolution(), 250000.0);
    // The user picks millimetres in the tool bar's unit combo.
    QComboBox* unit = w.measureBar()->unitCombo();
    // All three entries are stored with unit 2, so a result of 3 can only come from this choice.
    unit->setCurrentIndex(3);
    QCOMPARE(w.currentUnit(), 3);

    // "NA" and a calibration without resolution measure in pixels.
    w.setMagnifyIndex(0);
    QCOMPARE(w.currentCalibration().magnification, QString());
    QCOMPARE(w.currentResolution(), 0.0);
    // Unit 0 means pixels. It is in force although the user picked unit 3 before, since without a
    // resolution no length can be worked out.
    QCOMPARE(w.currentUnit(), 0);
    w.setMagnifyIndex(2);
    QCOMPARE(w.currentCalibration().magnification, QStringLiteral("M1"));
    QCOMPARE(w.currentUnit(), 0);

    // An index past the list never reaches outside it.
    w.setMagnifyIndex(9);
    QCOMPARE(w.magnifyIndex(), 0);
    QCOMPARE(w.currentResolution(), 0.0);
}

// The rows are written for a list of two entries, for which the valid indices run from 0 for "NA"
// to 2. Changing the length of the list in the test means changing the first row as well.
void TestMainWindow::storedCalibrationIndexIsClampedToTheList_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("selected");
    QTest::newRow("past the list: the last") << 7 << 2;
    QTest::newRow("below: NA") << -3 << 0;
}

void TestMainWindow::storedCalibrationIndexIsClampedToTheList()
{
    QFETCH(int, stored);
    QFETCH(int, selected);
    {
        QSettings s = kvtest::programSettings();
        s.beginWriteArray("Calibration", 2);
        for (int i = 0; i < 2; ++i) {
            s.setArrayIndex(i);
            s.setValue("Magnification", QStringLiteral("M%1").arg(i));
            // Entry i gets 1000 * (i + 1) and is selected by index i + 1, so the expected
            // resolution is simply 1000 times the index: 2 gives 2000. Index 0 has no entry and
            // gives 0.
            s.setValue("Resolution", 1000.0 * (i + 1));
            s.setValue("Unit", 2);
        }
        s.endArray();
        s.setValue("CalibrationIndex", stored);
    }
    MainWindow w;
    QCOMPARE(w.magnifyIndex(), selected);
    // The window and the combo box each hold the index, and the two must agree after the stored
    // value has been corrected.
    QCOMPARE(w.measureBar()->magnifyCombo()->currentIndex(), selected);
    QCOMPARE(w.currentResolution(), selected ? 1000.0 * selected : 0.0);
}

void TestMainWindow::storedCalibrationShowsItsUnitAtStartAndAfterRestart()
{
    {
        QSettings s = kvtest::programSettings();
        s.beginWriteArray("Calibration", 2);
        const char* names[] = { "10X", "20X" };
        // The two units differ so that showing the unit of the wrong entry is noticed.
        const int units[] = { 2, 3 };
        for (int i = 0; i < 2; ++i) {
            s.setArrayIndex(i);
            s.setValue("Magnification", names[i]);
            s.setValue("Resolution", 5000.0 * (i + 1));
            s.setValue("Unit", units[i]);
        }
        s.endArray();
        s.setValue("CalibrationIndex", 2);
    }
    // The first pass reads what this test stored; the second reads what the first window wrote
    // when it closed. The window is destroyed at the end of each pass, so the second one starts
    // afresh.
    for (int start = 0; start < 2; ++start) {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
        QComboBox* magnify = w.measureBar()->magnifyCombo();
        QComboBox* unit = w.measureBar()->unitCombo();
        QCOMPARE(magnify->currentText(), QStringLiteral("20X"));
        QCOMPARE(unit->currentIndex(), 3); // millimetres, as 20X was entered
        QVERIFY(unit->currentText().contains(QStringLiteral("(mm)")));
        QCOMPARE(w.currentUnit(), 3);
        // Picking 10X in the combo brings its own unit; back to 20X for the
        // next start.
        magnify->setCurrentIndex(1);
        QCOMPARE(unit->currentIndex(), 2);
        QCOMPARE(w.currentUnit(), 2);
        magnify->setCurrentIndex(2);
        QCOMPARE(unit->currentIndex(), 3);
        // A return value of true means the close was accepted, which is the condition for the
        // settings being written.
        QVERIFY(w.close());
    }
    QCOMPARE(kvtest::programSettings().value("CalibrationIndex").toInt(), 2);
}

// The resolution given to addView() belongs to the page and takes precedence over the calibration:
// 0.5 replaces 800 as soon as the page is current, and choosing another magnification does not
// alter it.
void TestMainWindow::imagePageKeepsItsResolution()
{
    {
        QSettings s = kvtest::programSettings();
        s.beginWriteArray("Calibration", 1);
        s.setArrayIndex(0);
        s.setValue("Magnification", "10X");
        s.setValue("Resolution", 800.0);
        s.setValue("Unit", 2);
        s.endArray();
        s.setValue("CalibrationIndex", 1);
    }
    MainWindow w;
    QCOMPARE(w.currentResolution(), 800.0);
    KvImageView* page = w.createImageView(false);
    w.addView(page, QStringLiteral("x.png"), 10, 10, 0.5, true);
    QCOMPARE(w.currentResolution(), 0.5);
    w.setMagnifyIndex(0);
    QCOMPARE(w.currentResolution(), 0.5);
    // The calibration is now "NA", which without a page would force pixels. Because the page has a
    // resolution of its own, unit 2 is accepted.
    w.setUnitIndex(2);
    QCOMPARE(w.currentUnit(), 2);
}

void TestMainWindow::makeSaveFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Image", dir.path() + "/shots");
        s.setValue("SavePrefix_Image", "cell");
        s.setValue("SaveRules_Image", 4);
        s.setValue("SaveType_Image", 1);
        s.setValue("SavePath_Video", dir.path() + "/films");
        s.setValue("SaveType_Video", 0);
    }
    MainWindow w;
    QStringList names;
    // A folder that cannot be made is reported in a message box. Running the calls in here turns
    // that into a failed check instead of a test that waits for a click.
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        names << w.makeSaveFileName(SaveSettings::Image) << w.makeSaveFileName(SaveSettings::Image)
              << w.makeSaveFileName(SaveSettings::Video);
    });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(QFileInfo(names[0]).absolutePath(), QDir(dir.path() + "/shots").absolutePath());
    QVERIFY(QFileInfo(names[0]).fileName().startsWith("cell"));
    QVERIFY(names[0].endsWith(".png"));
    // Two names asked for in direct succession must still differ, or the second picture would be
    // saved over the first.
    QVERIFY(names[0] != names[1]);
    // Neither folder exists beforehand, so asking for a name is what creates it.
    QVERIFY(QDir(dir.path() + "/films").exists());
    QVERIFY(names[2].endsWith(".mp4"));
}

void TestMainWindow::makeSaveFileNameReportsUnmakeableFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An ordinary file stands where the path needs a folder, so creating "file/sub" fails whatever
    // rights the user running the test has.
    QFile blocker(dir.path() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    kvtest::programSettings().setValue("SavePath_Image", dir.path() + "/file/sub");
    MainWindow w;
    // A starting value that is not empty tells a returned empty name from a call that never took
    // place.
    QString name = QStringLiteral("unset");
    const QStringList boxes = kvtest::closeModalsDuring([&] { name = w.makeSaveFileName(SaveSettings::Image); });
    QVERIFY(name.isEmpty());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(QStringLiteral("Failed to make path")));
}

// An empty id means that no box may appear. The codes 7 and -1 lie on either side of the handled
// range 0 to 6.
void TestMainWindow::handleErrorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("id");
    QTest::newRow("open failed") << 0 << "ids_previewfail";
    QTest::newRow("resolution") << 1 << "ids_previewfail";
    QTest::newRow("removed") << 2 << "ids_surpriseremoval";
    QTest::newRow("camera error while streaming") << 3 << "ids_streamfail";
    QTest::newRow("snapshot") << 4 << "ids_captureerror";
    QTest::newRow("record start") << 5 << "ids_recordfail1";
    QTest::newRow("record end") << 6 << "ids_recordfail1";
    QTest::newRow("unknown") << 7 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestMainWindow::handleErrorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, id);
    MainWindow w;
    // The cast lets numbers through that have no error of their own, so the handler's behaviour on
    // unknown codes can be tested. Emitting the panel's signal takes the place of a failing
    // camera.
    const QStringList boxes = kvtest::closeModalsDuring([&] { emit w.ctrlPanel()->errorOccured(eErrors(code)); });
    if (id.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        // A missing text would come back empty, and contains() is true for an empty string, so the
        // last check would then accept any box.
        QVERIFY(!textById(id).isEmpty());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(textById(id)));
    }
}

void TestMainWindow::triggerRangeWarning_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two placeholders") << "From %s to %s." << "From 1ms to 5s.";
    QTest::newRow("markup between") << "<b>%s</b> to <i>%s</i>" << "<b>1ms</b> to <i>1ms</i>";
    // Only %s is filled in; the percent sign after 100 and the %d come through unchanged.
    QTest::newRow("stray percent") << "100% %s-%s %d" << "100% 1ms-5s %d";
    // A format without a placeholder is returned as it is, and the two values are dropped.
    QTest::newRow("none") << "No range" << "No range";
}

void TestMainWindow::triggerRangeWarning()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(MainWindow::triggerRangeWarning(format, QStringLiteral("1ms"), QStringLiteral("5s")), expected);
    // A backslash or group reference in the inserted text stays literal.
    QCOMPARE(MainWindow::triggerRangeWarning("%s", QStringLiteral("a\\1b"), QString()), QStringLiteral("a\\1b"));
}

void TestMainWindow::wheelOverSliderIsSwallowed()
{
    MainWindow w;
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    // Installed on the application, the window sees events for objects it does not own, such as
    // this free-standing slider.
    qApp->installEventFilter(&w);
    sendWheel(&slider, 120);
    sendWheel(&slider, -120);
    // The filter has to go before the last wheel event, which is meant to reach the slider. It
    // also keeps the window out of events that belong to later steps.
    qApp->removeEventFilter(&w);
    QCOMPARE(slider.value(), 50);

    // Without the filter the same wheel does move it, so the check can fail.
    sendWheel(&slider, 120);
    QVERIFY(slider.value() != 50);
}

void TestMainWindow::wheelOverTabsStepsZoom()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // Before any page the combo is empty and the wheel is not taken.
    QVERIFY(!w.eventFilter(w.tabWidget(), &up));

    KvImageView* page = w.createImageView(false);
    w.addView(page, QString(), 200, 200, 0.0, true);
    QComboBox* zoom = w.zoomCombo();
    // Index 12 is the last step. A further notch up is still taken, so it cannot scroll anything
    // else, but the index stays within the list. The same holds below for index 0 and a notch
    // down.
    zoom->setCurrentIndex(12);
    QVERIFY(w.eventFilter(w.tabWidget(), &up));
    QCOMPARE(zoom->currentIndex(), 12);

    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QVERIFY(w.eventFilter(w.tabWidget(), &down));
    QCOMPARE(zoom->currentIndex(), 11);
    // The page uses the same index as the combo box, so both have to move together from 12 to 11.
    QCOMPARE(page->scaleIndex(), 11);
    zoom->setCurrentIndex(0);
    QVERIFY(w.eventFilter(w.tabWidget(), &down));
    QCOMPARE(zoom->currentIndex(), 0);

    // A sideways tilt has no vertical movement and leaves the zoom alone.
    zoom->setCurrentIndex(5);
    QWheelEvent tilt(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QVERIFY(!w.eventFilter(w.tabWidget(), &tilt));
    QCOMPARE(zoom->currentIndex(), 5);
}

void TestMainWindow::infoButtonTogglesMeasureDock()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    // The arrow points up while the dock is hidden and down while it is shown, and the second
    // click brings back both the dock and the arrow.
    QCOMPARE(w.infoButton()->arrowType(), Qt::UpArrow);
    w.infoButton()->click();
    QVERIFY(w.measureDock()->isVisible());
    QCOMPARE(w.infoButton()->arrowType(), Qt::DownArrow);
    w.infoButton()->click();
    QVERIFY(!w.measureDock()->isVisible());
    QCOMPARE(w.infoButton()->arrowType(), Qt::UpArrow);
}

// Folding hides the dock, shows the bar and makes the panels compact; unfolding has to undo all
// three and also close the container in which the bar shows a single panel.
void TestMainWindow::foldAndUnfoldSideDock()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    w.dockTitle()->hideButton()->click();
    QVERIFY(!w.sideDock()->isVisible());
    QVERIFY(w.dockBar()->isVisible());
    for (KvPanel* p : w.ctrlPanel()->visiblePanels())
        QVERIFY(p->isCompact());

    // A panel shown from the bar, then the show button unfolds the dock.
    QAction* first = w.dockBar()->group()->actions().first();
    // Triggering the action has the same effect as pressing its button in the bar, and opens the
    // container that the unfolding below must hide again.
    first->trigger();
    QVERIFY(w.dockBar()->container()->isVisible());
    w.dockBar()->showAction()->trigger();
    QVERIFY(!w.dockBar()->isVisible());
    QVERIFY(!w.dockBar()->container()->isVisible());
    QVERIFY(w.sideDock()->isVisible());
    for (KvPanel* p : w.ctrlPanel()->visiblePanels()) {
        QVERIFY(!p->isCompact());
        QVERIFY(p->isVisible());
        QVERIFY(w.ctrlPanel()->isAncestorOf(p)); // back in the dock's column
    }

    // Refilling the bar follows the folded state.
    w.dockTitle()->hideButton()->click();
    // Refilling while folded must neither leave the compact form nor bring a panel on screen,
    // since the dock's column is not showing at this point.
    w.reLayoutActions();
    for (KvPanel* p : w.ctrlPanel()->visiblePanels()) {
        QVERIFY(p->isCompact());
        QVERIFY(!p->isVisible());
    }
    QCOMPARE(w.dockBar()->panels().size(), w.ctrlPanel()->visiblePanels().size());
}

void TestMainWindow::acceptedCloseWritesSettings()
{
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
        // settings() gives access to the window's own copy, so these changes stay in memory until
        // the close is accepted, which the check for the missing key confirms.
        w.settings().panelWidth = 500;
        w.settings().triggerShowMode = eTriggerShowFiles;
        QVERIFY(!kvtest::programSettings().contains("Trigger_ShowMode"));
        QVERIFY(w.close());
    }
    QCOMPARE(kvtest::programSettings().value("PanelWidth").toInt(), 500);
    // The mode is stored as a number, and eTriggerShowFiles must remain 2. Reordering the
    // enumerators would change the meaning of settings that users already have.
    QCOMPARE(kvtest::programSettings().value("Trigger_ShowMode").toInt(), 2);
}

void TestMainWindow::keysNudgeAndDeleteShapes()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    // Without a page the keys do nothing and ask nothing.
    QStringList boxes = kvtest::closeModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); });
    QVERIFY(boxes.isEmpty());

    KvImageView* page = w.createImageView(false);
    w.addView(page, QStringLiteral("shapes.png"), 100, 100, 0.0, true);
    KvMeasureManager* m = page->measureManager();
    QVERIFY(m);
    // A page without shapes: nothing to ask about.
    boxes = kvtest::closeModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); });
    QVERIFY(boxes.isEmpty());
    KvShape* shape = KvMeasureManager::createShape(5); // a free line
    QVERIFY(shape);
    shape->setControlPoints({ QPointF(10, 10), QPointF(20, 30) });
    m->insertShape(shape, -1);

    // A new shape is selected: Delete asks, and cancel keeps the shapes.
    boxes = kvtest::closeModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(textById("ids_deleteitem")));
    QCOMPARE(m->shapeCount(), 1);

    // With nothing selected Delete asks nothing, even when answered with OK.
    m->selectRange(-1, -1);
    QVERIFY(!m->shapeAt(0)->isSelected());
    boxes = kvtest::answerModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); }, textById("ids_ok"));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
    QCOMPARE(m->shapeCount(), 1);

    m->selectShape(0, false);
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::keyClick(&w, Qt::Key_Down);
    QTest::keyClick(&w, Qt::Key_Down);
    // Each press moves the shape by one unit: one to the right and two down take its first point
    // from (10, 10) to (11, 12), with y growing downwards.
    QCOMPARE(m->shapeAt(0)->points().first(), QPointF(11, 12));

    // The key presses above must have left the shape selected, and dismissing the box keeps it.
    // Only the OK in the next step removes it.
    boxes = kvtest::closeModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); });
    QCOMPARE(m->shapeCount(), 1);
    boxes = kvtest::answerModalsDuring([&] { QTest::keyClick(&w, Qt::Key_Delete); }, textById("ids_ok"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(m->shapeCount(), 0);
}

void TestMainWindow::cancelledCloseKeepsEverything()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    KvImageView* page = w.createImageView(true); // never saved: modified
    w.addView(page, QString(), 20, 20, 0.0, true);
    // Starts as true, so that false afterwards can only come from close() having been refused.
    bool closed = true;
    const QStringList boxes = kvtest::closeModalsDuring([&] { closed = w.close(); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!closed);
    QVERIFY(w.isVisible());
    QCOMPARE(w.tabWidget()->count(), 1);
    // An accepted close writes this key, as acceptedCloseWritesSettings() shows. Its absence
    // therefore proves that a cancelled close leaves the stored settings alone.
    QVERIFY(!kvtest::programSettings().contains("PanelWidth"));
}

void TestMainWindow::cancelledSaveStopsTheClose()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kFrameWaitMs));
    KvTabWidget* tabs = w.tabWidget();
    // The live page, then four new images: modified until they are saved.
    QList<QPointer<KvView>> pages;
    KvVideoView* live = w.createVideoView();
    w.addView(live, QStringLiteral("Live"), 64, 48, 0.0, true);
    pages << live;
    for (int i = 0; i < 4; ++i) {
        KvImageView* page = w.createImageView(true);
        w.addView(page, QString(), 32, 24, 0.0, true);
        pages << page;
    }
    // Starts on the live page at index 0, so that finding index 4 later shows the closing itself
    // brought the page in question to the front.
    tabs->setCurrentIndex(0);

    // Yes for the first question, whose save dialog is then cancelled; no
    // to all for any question after it.
    struct Question
    {
        QString text;
        // The tab that was current at the moment the question was asked, not after the closing had
        // ended.
        int current;
    };
    QList<Question> questions;
    // The second answer should remain unused. It is there so that a closing which wrongly goes on
    // ends soon and shows up as a second question.
    QList<int> answers{ MSG_YES, MSG_NOTOALL };
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int, int) {
        questions << Question{ text, tabs->currentIndex() };
        // When the answers have run out, cancel ends the closing instead of reading from an empty
        // list.
        return answers.isEmpty() ? MSG_CANCEL : answers.takeFirst();
    });
    QList<int> saveDialogs; // the current tab at each
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) {
        saveDialogs << tabs->currentIndex();
        // An empty name is how the save dialog reports that it was cancelled.
        return QString();
    });

    // The tabs are 0 for the live page and 1 to 4 for the images titled "1" to "4". Questions
    // start from the last page, so the first one concerns page "4" on tab 4, and the cancelled
    // save dialog stops the closing there.
    QVERIFY(!w.close());
    // The one question named the last page and showed it; its cancelled
    // save ended the closing there, as a cancel does.
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions[0].text, textWithPath("IDD_PROMTSAVE.page", QStringLiteral("4")));
    // Guards the comparison above, which would also hold if both sides were the same text without
    // the page's name.
    QVERIFY(questions[0].text.contains(QStringLiteral("4")));
    QCOMPARE(questions[0].current, 4);
    QCOMPARE(saveDialogs, QList<int>{ 4 });
    QVERIFY(w.isVisible());
    QCOMPARE(tabs->count(), 5);
    for (const QPointer<KvView>& page : pages)
        QVERIFY(!page.isNull());
    QCOMPARE(tabs->currentIndex(), 4);
    QVERIFY(!kvtest::programSettings().contains("PanelWidth"));
}

void TestMainWindow::dockSizesFollowTheUsersDrag()
{
    MainWindow w;
    // Large enough for the side dock to take either of the two widths requested below.
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    // The sizes in this event are arbitrary. The width that gets recorded is the dock's real one,
    // not a number taken from here.
    QResizeEvent resize(QSize(10, 10), QSize(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const int dragged = dpiScaled(420);

    // While a button is held, a resize of the page area records the dock width.
    QVERIFY(!w.eventFilter(&w, &press));
    w.resizeDocks({ w.sideDock() }, { dragged }, Qt::Horizontal);
    QCoreApplication::processEvents();
    // The width is read back instead of assumed, because the layout may settle on something other
    // than what was requested.
    const int width = w.sideDock()->width();
    QVERIFY(!w.eventFilter(w.tabWidget(), &resize));
    QCOMPARE(w.settings().panelWidth, width);
    // Without the release the next resize would still count as a drag, and the smaller width would
    // be recorded instead of being put right.
    QVERIFY(!w.eventFilter(&w, &release));

    // Any other resize brings the dock back to that width.
    w.resizeDocks({ w.sideDock() }, { dpiScaled(330) }, Qt::Horizontal);
    QCoreApplication::processEvents();
    // Makes sure the dock really left its recorded width, as the final comparison would otherwise
    // hold without any restoring.
    QVERIFY(w.sideDock()->width() != width);
    QVERIFY(!w.eventFilter(w.tabWidget(), &resize));
    QCoreApplication::processEvents();
    QCOMPARE(w.sideDock()->width(), width);
    QCOMPARE(w.settings().panelWidth, width);
}

void TestMainWindow::undoStateMarksOpenedFilesOnly()
{
    MainWindow w;
    KvImageView* opened = w.createImageView(false);
    w.addView(opened, QStringLiteral("opened.png"), 20, 20, 0.0, true);
    QVERIFY(!w.saveAction()->isEnabled());
    QUndoStack* stack = opened->measureManager()->undoStack();
    // An empty command is enough, since the mark follows the clean state of the stack and not what
    // was changed. push() takes ownership of the command.
    stack->push(new QUndoCommand(QStringLiteral("edit")));
    QVERIFY(w.saveAction()->isEnabled());
    QCOMPARE(w.tabWidget()->tabText(0), QStringLiteral("opened.png*"));
    stack->undo();
    QVERIFY(!w.saveAction()->isEnabled());
    QCOMPARE(w.tabWidget()->tabText(0), QStringLiteral("opened.png"));

    // A captured image, never saved, keeps its mark and its save action.
    KvImageView* captured = w.createImageView(true);
    w.addView(captured, QStringLiteral("captured"), 20, 20, 0.0, true);
    QCOMPARE(w.tabWidget()->tabText(1), QStringLiteral("captured*"));
    QUndoStack* s2 = captured->measureManager()->undoStack();
    s2->push(new QUndoCommand(QStringLiteral("edit")));
    // The stack is clean again, exactly as for the opened file above. The difference lies in the
    // page having been created as modified, which undoing cannot take back.
    s2->undo();
    QVERIFY(w.saveAction()->isEnabled());
    QCOMPARE(w.tabWidget()->tabText(1), QStringLiteral("captured*"));
}

void TestMainWindow::unreadLanguageFileIsSaidInTheStatusBar()
{
    {
        // With no language stored, the start must give no notice. This window is gone before the
        // second is built, so the language setting is read anew by a fresh constructor.
        MainWindow w;
        QVERIFY2(w.statusBar()->currentMessage().isEmpty(), qPrintable(w.statusBar()->currentMessage()));
    }
    kvtest::programSettings().setValue("SettingLang", "zz"); // no zz.xml beside the program
    MainWindow w;
    const QString notice = w.statusBar()->currentMessage();
    // The notice has to name the file that is missing and the language used in its place.
    QVERIFY2(notice.contains("zz.xml") && notice.contains("English is shown"), qPrintable(notice));
}

// Every action and tool button the user can press does something: it has a
// receiver, belongs to a group that has one, or opens a menu; a control whose
// feature does nothing is disabled.
void TestMainWindow::everyEnabledControlReachesAHandler()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    KvImageView* page = w.createImageView(false);
    w.addView(page, QStringLiteral("x.png"), 10, 10, 0.5, true); // enables the measure bar
    // Controls without a handler are collected instead of failing at the first, so one run lists
    // them all.
    QStringList inert;
    for (QAction* a : w.findChildren<QAction*>()) {
        // A widget action only holds a widget of a tool bar (a combo, a slider).
        if (!a->isEnabled() || a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a))
            continue;
        // The search covers the whole tree below the window, including docks and tool bars. An
        // action counts as connected through either of its own signals or through its group,
        // because exclusive groups are often handled in one place by the group's signal.
        const bool reached = ReceiverPeek::count(a, SIGNAL(triggered(bool))) > 0
                             || ReceiverPeek::count(a, SIGNAL(toggled(bool))) > 0
                             || (a->actionGroup()
                                 && ReceiverPeek::count(a->actionGroup(), SIGNAL(triggered(QAction*))) > 0);
        if (!reached)
            inert << QStringLiteral("action \"%1\" (%2 in %3)")
                         .arg(a->text(), a->metaObject()->className(), a->parent()->metaObject()->className());
    }
    for (QToolButton* b : w.findChildren<QToolButton*>()) {
        // A button with a default action was already covered by the loop over the actions, and one
        // with a menu acts by opening it.
        if (!b->isEnabled() || b->defaultAction() || b->menu())
            continue;
        // Any of the four signals will do, since a button may act on the press or the release
        // instead of the completed click.
        const bool reached = ReceiverPeek::count(b, SIGNAL(clicked(bool))) > 0
                             || ReceiverPeek::count(b, SIGNAL(released())) > 0
                             || ReceiverPeek::count(b, SIGNAL(pressed())) > 0
                             || ReceiverPeek::count(b, SIGNAL(toggled(bool))) > 0;
        if (!reached)
            inert << QStringLiteral("tool button \"%1\" (%2 in %3)")
                         .arg(b->text(), b->objectName(), b->parent()->metaObject()->className());
    }
    QVERIFY2(inert.isEmpty(), qPrintable(inert.join("; ")));
}

// Creates the application object that widgets need before running the slots. The moc output
// included after it defines the meta-object of a class declared in a .cpp file, so it has to come
// after that class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
