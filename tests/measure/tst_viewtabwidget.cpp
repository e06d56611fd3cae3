// Closing pages from the tab widget: the save questions, the sticky "to
// all" answers, cancel, failed saves, the modified mark and double clicks.
#include <QtTest>

#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>

#include "app/kvtabwidget.h"
#include "measure/kvimageview.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvviewprompt.h"
#include "tests/support/kvtestwait.h"

namespace {
// The asker gets its buttons as a sum of these bits and returns one of them as the answer. A plain
// question is 0x40 + 0x02 + 0x01 = 0x43; with the two "to all" bits, 0x04 and 0x08, it becomes
// 0x4F.
constexpr int kNo = 0x01, kYes = 0x02, kNoToAll = 0x04, kYesToAll = 0x08, kCancel = 0x40;

// A page whose modified state and save outcome the test sets.
class ScriptedPage : public KvView
{
public:
    // The log belongs to the test and must outlive the page. Several pages write to the same list,
    // which is how the order of closing across pages gets recorded.
    ScriptedPage(const QString& name, bool modified, QStringList* log)
        : m_name(name), m_modified(modified), m_log(log)
    {
    }
    void updateFrame(const uchar*, int, int) override {}
    eViewType viewType() const override { return eImageView; }
    bool isModified() const override { return m_modified; }
    bool closeRequest(bool save) override
    {
        // Logged before the outcome is known, so a save that fails still leaves a ":save" entry:
        // the log shows attempts, not successes.
        m_log->append(m_name + (save ? ":save" : ":drop"));
        return !save || saveWorks;
    }
    bool saveWorks = true;

private:
    QString m_name;
    bool m_modified;
    QStringList* m_log;
};
} // namespace

// Tests with scripted pages queue their answers in m_answers, close pages of a KvTabWidget, then
// compare the questions in m_buttonsAsked, the calls in m_log and the tabs that are left.
// Functions set through KvViewPrompt answer in place of a user.
class TestViewTabWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and around each data row, so the
    // rows of closeOneModified do not see one another's answers or logs.
    void init();
    void cleanup();

    void closeOneUnmodifiedAsksNothing();
    void closeOneModified_data();
    void closeOneModified();
    void closeOneWhoseSaveFailsStays();
    void closeAllYesToAll();
    void closeAllNoToAll();
    void closeAllCancelAtSecondQuestion();
    void closeAllKeepsOne();
    void closeAllAsksEachUntilSticky();
    void closeAllStopsAtAFailedSave();
    void closeOthersKeepsCurrent();
    void realImagePageStaysWhenSaveCancelled();
    void modifiedMark();
    void doubleClickClosesTab();
    void sidewaysWheelStaysOnThePage();

private:
    ScriptedPage* addPage(KvTabWidget& tabs, const QString& name, bool modified);
    QStringList titles(const KvTabWidget& tabs) const;

    QStringList m_log;
    // One entry per question, holding its button bits, so the size tells how often the user was
    // asked.
    QList<int> m_buttonsAsked;
    QList<int> m_answers;
};

void TestViewTabWidget::init()
{
    m_log.clear();
    m_buttonsAsked.clear();
    m_answers.clear();
    KvViewPrompt::setAsker([this](QWidget*, const QString&, int buttons, int def) {
        m_buttonsAsked.append(buttons);
        if (def != kYes)
            return -1; // a wrong default: let the test see an unknown answer
        // A question without a queued answer is cancelled rather than agreed to: the page then
        // stays, and the checks on the tab count or the return value fail instead of passing by
        // luck.
        return m_answers.isEmpty() ? kCancel : m_answers.takeFirst();
    });
}

void TestViewTabWidget::cleanup()
{
    // The asker from init() holds this, and tests install others. Removing them here works even
    // after a failed check, which makes a test return early.
    KvViewPrompt::setAsker({});
    KvViewPrompt::setSaveNameAsker({});
}

ScriptedPage* TestViewTabWidget::addPage(KvTabWidget& tabs, const QString& name, bool modified)
{
    // addTab makes the page a child of the tab widget, so no test deletes it: it goes with its
    // tab, or with the KvTabWidget at the end of the scope.
    auto* page = new ScriptedPage(name, modified, &m_log);
    tabs.addTab(page, name);
    return page;
}

QStringList TestViewTabWidget::titles(const KvTabWidget& tabs) const
{
    QStringList list;
    for (int i = 0; i < tabs.count(); ++i)
        list << tabs.tabText(i);
    return list;
}

void TestViewTabWidget::closeOneUnmodifiedAsksNothing()
{
    KvTabWidget tabs;
    // QPointer turns null when the page is destroyed. No events are processed before the check
    // below, so the deletion has to happen inside closeWidgetAt(); a deleteLater() would leave the
    // pointer set.
    QPointer<ScriptedPage> page = addPage(tabs, "a", false);
    tabs.closeWidgetAt(0);
    QVERIFY(m_buttonsAsked.isEmpty());
    QVERIFY(page.isNull());
    QCOMPARE(tabs.count(), 0);
    // The page is told of its closing even with nothing to save: closeRequest() runs with save
    // false.
    QCOMPARE(m_log, QStringList({ "a:drop" }));
    tabs.closeWidgetAt(5); // no page there
}

void TestViewTabWidget::closeOneModified_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("yes saves") << kYes << true << QStringList({ "a:save" });
    QTest::newRow("no drops") << kNo << true << QStringList({ "a:drop" });
    // After a cancel closeRequest() is not called at all, hence the empty log.
    QTest::newRow("cancel keeps") << kCancel << false << QStringList();
}

void TestViewTabWidget::closeOneModified()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QStringList, log);
    KvTabWidget tabs;
    QPointer<ScriptedPage> page = addPage(tabs, "a", true);
    m_answers << answer;
    tabs.closeWidgetAt(0);
    // 0x43 holds yes, no and cancel; the "to all" bits are left out when a single page is closed.
    QCOMPARE(m_buttonsAsked, QList<int>({ 0x43 }));
    QCOMPARE(page.isNull(), closed);
    QCOMPARE(tabs.count(), closed ? 0 : 1);
    QCOMPARE(m_log, log);
}

void TestViewTabWidget::closeOneWhoseSaveFailsStays()
{
    KvTabWidget tabs;
    QPointer<ScriptedPage> page = addPage(tabs, "a", true);
    page->saveWorks = false;
    m_answers << kYes;
    tabs.closeWidgetAt(0);
    QVERIFY(!page.isNull());
    QCOMPARE(tabs.count(), 1);
}

void TestViewTabWidget::closeAllYesToAll()
{
    KvTabWidget tabs;
    addPage(tabs, "p0", true);
    addPage(tabs, "p1", true);
    addPage(tabs, "p2", true);
    // Just one answer is queued. If p1 or p0 asked again, the asker would cancel and
    // closeAllExcept() would return false.
    m_answers << kYesToAll;
    QVERIFY(tabs.closeAllExcept(-1));
    QCOMPARE(m_buttonsAsked, QList<int>({ 0x4F }));
    // Pages close from the last to the first, so removing one does not shift the indexes of those
    // still to be visited.
    QCOMPARE(m_log, QStringList({ "p2:save", "p1:save", "p0:save" }));
    QCOMPARE(tabs.count(), 0);
}

void TestViewTabWidget::closeAllNoToAll()
{
    KvTabWidget tabs;
    addPage(tabs, "p0", true);
    addPage(tabs, "p1", false);
    addPage(tabs, "p2", true);
    addPage(tabs, "p3", true);
    m_answers << kNoToAll;
    QVERIFY(tabs.closeAllExcept(-1));
    // The sticky no given for p3 covers p2 and p0 as well; p1 is unmodified and needs no answer.
    QCOMPARE(m_buttonsAsked.size(), 1);
    QCOMPARE(m_log, QStringList({ "p3:drop", "p2:drop", "p1:drop", "p0:drop" }));
    QCOMPARE(tabs.count(), 0);
}

void TestViewTabWidget::closeAllCancelAtSecondQuestion()
{
    KvTabWidget tabs;
    QPointer<ScriptedPage> p0 = addPage(tabs, "p0", true);
    QPointer<ScriptedPage> p1 = addPage(tabs, "p1", true);
    QPointer<ScriptedPage> p2 = addPage(tabs, "p2", true);
    // Pages are visited from the back: p2 takes the no and goes, p1 takes the cancel and stays, p0
    // is not reached. What was closed before the cancel is not brought back.
    m_answers << kNo << kCancel;
    QVERIFY(!tabs.closeAllExcept(-1));
    QVERIFY(p2.isNull());
    QVERIFY(!p1.isNull());
    QVERIFY(!p0.isNull());
    QCOMPARE(m_log, QStringList({ "p2:drop" }));
    QCOMPARE(m_buttonsAsked.size(), 2);
    QCOMPARE(titles(tabs), QStringList({ "p0", "p1" }));
}

void TestViewTabWidget::closeAllKeepsOne()
{
    KvTabWidget tabs;
    QPointer<ScriptedPage> p0 = addPage(tabs, "p0", true);
    addPage(tabs, "p1", true);
    m_answers << kYes;
    QVERIFY(tabs.closeAllExcept(0));
    // p1 is the one page to close, yet its question has the "to all" buttons. The shorter 0x43
    // goes with index 0, as closeAllAsksEachUntilSticky shows, not with being the last page asked.
    QCOMPARE(m_buttonsAsked, QList<int>({ 0x4F }));
    QCOMPARE(m_log, QStringList({ "p1:save" }));
    QVERIFY(!p0.isNull());
    QCOMPARE(tabs.count(), 1);
}

void TestViewTabWidget::closeAllAsksEachUntilSticky()
{
    KvTabWidget tabs;
    addPage(tabs, "p0", true);
    addPage(tabs, "p1", true);
    addPage(tabs, "p2", false);
    addPage(tabs, "p3", true);
    // p3 yes, p2 not modified (no question), p1 no, p0 (index 0) yes with
    // three buttons only.
    m_answers << kYes << kNo << kYes;
    QVERIFY(tabs.closeAllExcept(-1));
    QCOMPARE(m_buttonsAsked, QList<int>({ 0x4F, 0x4F, 0x43 }));
    QCOMPARE(m_log, QStringList({ "p3:save", "p2:drop", "p1:drop", "p0:save" }));
}

void TestViewTabWidget::closeAllStopsAtAFailedSave()
{
    KvTabWidget tabs;
    QPointer<ScriptedPage> p0 = addPage(tabs, "p0", true);
    QPointer<ScriptedPage> p1 = addPage(tabs, "p1", true);
    addPage(tabs, "p2", true);
    p1->saveWorks = false;
    m_answers << kYesToAll;
    // The closing ends at the page that was not saved, as after a cancel:
    // it is shown, and the pages not yet visited stay unasked.
    QVERIFY(!tabs.closeAllExcept(-1));
    // The sticky yes reaches p1 without a second question. Its failed attempt is logged, and p0
    // has no entry.
    QCOMPARE(m_log, QStringList({ "p2:save", "p1:save" }));
    QCOMPARE(titles(tabs), QStringList({ "p0", "p1" }));
    QCOMPARE(tabs.currentWidget(), p1.data());
    QVERIFY(!p0.isNull());
}

void TestViewTabWidget::closeOthersKeepsCurrent()
{
    KvTabWidget tabs;
    addPage(tabs, "p0", false);
    addPage(tabs, "p1", false);
    addPage(tabs, "p2", false);
    // The current page is the one that onCloseOtherAct() spares. p1 moves from index 1 to 0 when
    // p0 goes, and is still current for onCloseAct() below.
    tabs.setCurrentIndex(1);
    tabs.onCloseOtherAct();
    QCOMPARE(titles(tabs), QStringList({ "p1" }));
    tabs.onCloseAct();
    QCOMPARE(tabs.count(), 0);
}

void TestViewTabWidget::realImagePageStaysWhenSaveCancelled()
{
    QTemporaryDir dir;
    KvTabWidget tabs;
    auto* page = new KvImageView(true);
    QImage img(10, 10, QImage::Format_RGB888);
    img.fill(Qt::blue);
    page->setImage(img);
    tabs.addTab(page, "still");
    QPointer<KvImageView> guard = page;

    // The save dialog is cancelled: the still is kept.
    KvViewPrompt::setSaveNameAsker([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    m_answers << kYes;
    tabs.closeWidgetAt(0);
    QVERIFY(!guard.isNull());

    // A save that fails (a missing folder) keeps it too; the failure
    // message is answered with OK.
    const QString bad = dir.filePath("missing/still.png");
    // The path is captured by value because the asker stays installed after this statement, until
    // another call replaces it.
    KvViewPrompt::setSaveNameAsker([bad](QWidget*, const QString&, const QString&, const QString&) { return bad; });
    // This takes over from the asker of init(), so m_answers no longer counts: a message offering
    // just 0x80 gets 0x80 back, and other questions get yes. The last step below relies on it too.
    KvViewPrompt::setAsker([](QWidget*, const QString&, int buttons, int) { return buttons == 0x80 ? 0x80 : kYes; });
    QVERIFY(!tabs.closeAllExcept(-1));
    QVERIFY(!guard.isNull());

    // Saved for real: the page goes and the file is there.
    const QString good = dir.filePath("still.png");
    KvViewPrompt::setSaveNameAsker([good](QWidget*, const QString&, const QString&, const QString&) { return good; });
    QVERIFY(tabs.closeAllExcept(-1));
    QVERIFY(guard.isNull());
    // Reading the file back shows that a usable image was written; a failed load would give a size
    // of 0 by 0.
    QCOMPARE(QImage(good).size(), QSize(10, 10));
}

void TestViewTabWidget::modifiedMark()
{
    KvTabWidget tabs;
    addPage(tabs, "a*b", false);
    tabs.setCurrentModified(true);
    QCOMPARE(tabs.tabText(0), QStringLiteral("a*b*"));
    tabs.setCurrentModified(true);
    QCOMPARE(tabs.tabText(0), QStringLiteral("a*b*"));
    QCOMPARE(tabs.pageTitle(0), QStringLiteral("a*b"));
    QVERIFY(tabs.isPageMarked(0));
    tabs.setCurrentModified(false);
    QCOMPARE(tabs.tabText(0), QStringLiteral("a*b"));

    // A title ending in "*" keeps it when unmarked.
    tabs.setTabText(0, "star*");
    tabs.setCurrentModified(true);
    QCOMPARE(tabs.tabText(0), QStringLiteral("star**"));
    tabs.setCurrentModified(false);
    QCOMPARE(tabs.tabText(0), QStringLiteral("star*"));

    // A new title keeps the mark.
    tabs.setCurrentModified(true);
    tabs.setPageTitle(0, "renamed.png");
    QCOMPARE(tabs.tabText(0), QStringLiteral("renamed.png*"));

    addPage(tabs, "", false);
    tabs.setCurrentIndex(1);
    tabs.setCurrentModified(true);
    QCOMPARE(tabs.tabText(1), QString());
}

void TestViewTabWidget::doubleClickClosesTab()
{
    KvTabWidget tabs;
    tabs.resize(600, 300);
    QPointer<ScriptedPage> p0 = addPage(tabs, "first", false);
    QPointer<ScriptedPage> p1 = addPage(tabs, "second", false);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, kvtest::kWaitMs));
    QTabBar* bar = tabs.tabBar();

    // Right button: nothing.
    QTest::mouseDClick(bar, Qt::RightButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs.count(), 2);
    // Off every tab: nothing.
    const QPoint off(bar->tabRect(1).right() + 40, bar->height() / 2);
    // Checks the point itself: if a tab lay there, the double click that follows would prove
    // nothing.
    QCOMPARE(bar->tabAt(off), -1);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, off);
    QCOMPARE(tabs.count(), 2);
    // On the second tab: it goes.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs.count(), 1);
    QVERIFY(p1.isNull());
    QVERIFY(!p0.isNull());
}

namespace {
// Counts the wheel events that reach the tab widget, as the main window's
// zoom stepping sees them.
class WheelCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Wheel)
            ++count;
        return false;
    }
};
} // namespace

void TestViewTabWidget::sidewaysWheelStaysOnThePage()
{
    KvTabWidget tabs;
    tabs.resize(400, 300);
    auto* page = new KvImageView(false);
    tabs.addTab(page, "img");
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, kvtest::kWaitMs));
    WheelCounter counter;
    // The filter sits on the tab widget, so it counts just the wheel events that the canvas and
    // the widgets in between let through.
    tabs.installEventFilter(&counter);
    QWidget* canvas = page->canvas();
    // As the window system delivers it, so that it travels up from the
    // canvas as a real one does.
    const QPointF at(canvas->width() / 2, canvas->height() / 2);
    // Angles are in eighths of a degree, x sideways and y up or down, so 120 is one 15 degree
    // notch of a common wheel.
    auto turn = [&](QPoint angle) {
        QWheelEvent e(at, QPointF(canvas->mapToGlobal(at.toPoint())), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // notify() is called directly below because sendEvent() would clear the spontaneous mark
        // set here.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(canvas, &e);
    };
    turn(QPoint(120, 0));
    QCOMPARE(counter.count, 0);
    turn(QPoint(0, -120));
    QCOMPARE(counter.count, 1);
    // A slight tilt within a vertical turn, 30 against 120, must not hold the event back; the turn
    // that stayed on the page had no vertical part.
    turn(QPoint(30, 120));
    QCOMPARE(counter.count, 2);
}

QTEST_MAIN(TestViewTabWidget)
#include "tst_viewtabwidget.moc"
