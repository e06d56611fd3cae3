/*
 * Checks the building blocks of the panel area one at a time, driving them with simulated clicks,
 * keys and triggered actions and reading back their state and signals. TestPanel stands for a real
 * panel: its overrides supply a header and a content box of a chosen height, and a counter records
 * how often the base class reports a fold. The dock bar tests hand such panels to a KvDockBar and
 * follow them into its container. Every test builds its own widgets, so the tests share no state
 * beyond the program set-up done once in initTestCase.
 */
#include <QActionGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QtTest>

#include "base/appglobals.h"
#include "base/iconproxystyle.h"
#include "base/kvaction.h"
#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvstatusbaritem.h"
#include "base/texttable.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvlabel.h"
#include "panels/kvnavbar.h"
#include "panels/kvpanel.h"
#include "panels/kvtoolbutton.h"
#include "support_panels.h"

namespace {
// A panel with a tall content and a record of its collapse hook.
class TestPanel : public KvPanel
{
public:
    // The members must be set before initPanel runs, since createNavBar and createContent read
    // them. Calling it here, and not from the base constructor, is what lets these overrides be
    // reached: during base construction a virtual call would not get to them. The owner is only
    // kept for the header; it is not passed to KvPanel as a parent, so a test can show the panel
    // without showing the owner.
    explicit TestPanel(QWidget* owner, int contentHeight = 60, const QString& icon = ":/images/color.png")
        : m_owner(owner)
        , m_height(contentHeight)
        , m_icon(icon)
    {
        initPanel();
    }
    int hookCalls = 0;

protected:
    void createNavBar() override
    {
        m_iconPath = m_icon;
        // The height doubles as the panel's name, so heights 40 and 50 give "Panel 40" and "Panel
        // 50". The dock bar tests tell buttons apart by these titles and therefore need different
        // heights.
        m_title = QStringLiteral("Panel %1").arg(m_height);
        m_navBar = new KvNavBar(makeHeaderIcon(m_iconPath), m_title, m_owner);
    }
    void createContent() override
    {
        m_content = new QGroupBox;
        m_content->setFixedHeight(m_height);
    }
    void onCollapseChanged() override { ++hookCalls; }

private:
    QWidget* m_owner;
    int m_height;
    QString m_icon;
};

// A panel that announces its folding as the histogram panel does.
class HistLikePanel : public TestPanel
{
    Q_OBJECT
public:
    using TestPanel::TestPanel;
signals:
    // Nothing in this class emits the signal, and the dock bar cannot know a type local to this
    // file, so the emission has to go through the meta-object by name. Renaming the signal or
    // changing its parameter would break dockBarHistogramNotice.
    void histPanelHideStatusChanged(int kind);
};

// Turns a layout into a list of words so that a test can compare the whole sequence at once. The
// label test comes first because a QLabel is also a QFrame, and a label-based row would otherwise
// count as a line. A spacer or nested layout has no widget; both casts then give null and it shows
// up as "?".
QStringList layoutKinds(QLayout* layout)
{
    QStringList kinds;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (qobject_cast<KvLabel*>(w))
            kinds << "row";
        else if (qobject_cast<QFrame*>(w))
            kinds << "line";
        else
            kinds << "?";
    }
    return kinds;
}
} // namespace

class TestPanelWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void statusItemHidesWhileEmpty();
    void advBarToggles();
    void advBarStopRunning();
    void advBarShortcutsNeedEnabledActions();
    void dropDownActionPicksEntry();
    void iconStyleMetrics();
    void iconStylePaintsEntryOnly();

    void panelToggleAndCompact();
    void headerClicksToggleOnce();
    void headerIconKeepsColourWhenDisabled();

    void camListRowsAndDuplicates();
    void camListClicks();
    void camListClear();

    void dockBarButtonsInOrder();
    void dockBarShowsAndHidesPanel();
    void dockBarAlignsTallPanelWithBottom();
    void dockBarHistogramNotice();
};

void TestPanelWidgets::statusItemHidesWhileEmpty()
{
    // The braces matter: with round brackets this would declare a function taking a function that
    // returns QString, not an object.
    KvStatusBarItem item{ QString() };
    QVERIFY(item.isHidden());
    item.setText(QStringLiteral("12 fps"));
    QVERIFY(!item.isHidden());
    QCOMPARE(item.text(), QStringLiteral("12 fps"));
    item.setText(QString());
    QVERIFY(item.isHidden());
    QCOMPARE(item.contentsMargins(), QMargins(10, 0, 10, 0));

    KvStatusBarItem shown(QStringLiteral("x"));
    shown.show();
    QSignalSpy spy(&shown, &KvStatusBarItem::itemDoubleClicked);
    // Either button counts, and the single presses and releases that go with a simulated double
    // click must add no signal of their own, hence exactly two.
    QTest::mouseDClick(&shown, Qt::RightButton);
    QTest::mouseDClick(&shown, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
}

void TestPanelWidgets::advBarToggles()
{
    KvAdvBar bar;
    QVERIFY(!bar.stitchAction()->isEnabled());
    QVERIFY(!bar.edfAction()->isEnabled());
    // The list is wrapped in parentheses because the preprocessor does not treat braces as
    // grouping; its comma would otherwise split the macro's arguments.
    QCOMPARE(bar.actions(), (QList<QAction*>{ bar.stitchAction(), bar.edfAction() }));
    QCOMPARE(bar.iconSize(), QSize(kv::g_toolIconSize, kv::g_toolIconSize));
    QVERIFY(!bar.stitchAction()->isCheckable());
    bar.setActionsEnabled(true);

    QSignalSpy spy(&bar, &KvAdvBar::process);
    // The first trigger starts a run and locks the other action; the second ends it and unlocks
    // it. Both emit the same number, 1 for EDF and 0 for stitching, so a receiver cannot tell
    // start from stop by the argument. Each takeFirst empties the spy, so the next one reads the
    // signal of the next trigger.
    bar.edfAction()->trigger();
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    QVERIFY(!bar.stitchAction()->isEnabled());
    QVERIFY(bar.isEdfRunning());
    bar.edfAction()->trigger();
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    QVERIFY(bar.stitchAction()->isEnabled());
    QVERIFY(!bar.isEdfRunning());

    bar.stitchAction()->trigger();
    QCOMPARE(spy.takeFirst().at(0).toInt(), 0);
    QVERIFY(!bar.edfAction()->isEnabled());
    bar.stitchAction()->trigger();
    QCOMPARE(spy.takeFirst().at(0).toInt(), 0);
    QVERIFY(bar.edfAction()->isEnabled());
}

void TestPanelWidgets::advBarStopRunning()
{
    KvAdvBar bar;
    bar.setActionsEnabled(true);
    QSignalSpy spy(&bar, &KvAdvBar::process);
    bar.stopRunning();
    QCOMPARE(spy.count(), 0);

    bar.edfAction()->trigger();
    // Drops the signal of the start, so that the count of one below belongs to stopRunning alone.
    spy.clear();
    bar.stopRunning();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    QVERIFY(!bar.isEdfRunning());
    // The actions stay as they were.
    QVERIFY(!bar.stitchAction()->isEnabled());
    QVERIFY(bar.edfAction()->isEnabled());
    // The run has already ended, so a second stop is as silent as the one on a fresh bar.
    bar.stopRunning();
    QCOMPARE(spy.count(), 0);
}

void TestPanelWidgets::advBarShortcutsNeedEnabledActions()
{
    QMainWindow w;
    auto* bar = new KvAdvBar;
    w.addToolBar(bar);
    w.show();
    // Shortcuts are matched only in the active window, so being exposed would not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(&w, kvtest::kWaitMs));
    QCOMPARE(bar->stitchAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
    QCOMPARE(bar->edfAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F));
    QSignalSpy spy(bar, &KvAdvBar::process);
    // The bar starts with its actions disabled, and Qt does not trigger a disabled action by its
    // shortcut. The same key press is repeated after enabling to show that only the enabled state
    // made the difference.
    QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(spy.count(), 0);
    bar->setActionsEnabled(true);
    QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 0);
}

void TestPanelWidgets::dropDownActionPicksEntry()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    const QIcon icon(pm);
    // The first argument is the current id, the others the ids and icons offered in the menu. One
    // icon serves for all three, since the entries are told apart by id: 5, 6 and 7, with the
    // entry for 5 checked at the start.
    KvAction action(5, { 5, 6, 7 }, { icon, icon, icon });
    action.setCheckable(true);
    QCOMPARE(action.id(), 5);
    QVERIFY(action.menu());
    const QList<QAction*> entries = action.menu()->actions();
    QCOMPARE(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* e = qobject_cast<KvAction*>(entries[i]);
        QVERIFY(e);
        QCOMPARE(e->id(), 5 + i);
        QVERIFY(e->text().isEmpty());
        QVERIFY(!e->icon().isNull());
        QCOMPARE(e->isChecked(), i == 0);
    }
    QVERIFY(qobject_cast<IconProxyStyle*>(action.menu()->style()));

    // The spy watches the outer action, not the entry. Picking the third entry must move the id
    // from 5 to 7, check the outer action and trigger it once, so that a user of the action needs
    // to connect to it alone.
    QSignalSpy spy(&action, &QAction::triggered);
    entries[2]->trigger();
    QCOMPARE(action.id(), 7);
    QVERIFY(action.isChecked());
    QCOMPARE(spy.count(), 1);
    QVERIFY(entries[2]->isChecked());
    QVERIFY(!entries[0]->isChecked());

    KvAction plain(3);
    QCOMPARE(plain.id(), 3);
    QVERIFY(!plain.menu());
}

void TestPanelWidgets::iconStyleMetrics()
{
    IconProxyStyle style;
    QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
    QStyleOptionMenuItem opt;
    opt.menuItemType = QStyleOptionMenuItem::Normal;
    const QSize s = style.sizeFromContents(QStyle::CT_MenuItem, &opt, QSize(10, 30));
    // The product is cut to a whole number, so an odd height loses the half: 31 would give 46.
    QCOMPARE(s.width(), int(s.height() * 1.5));
    // Without this a size of 0 by 0 would satisfy the ratio as well.
    QVERIFY(s.height() > 0);
    // Other contents are the base style's.
    QStyleOptionButton button;
    QCOMPARE(style.sizeFromContents(QStyle::CT_PushButton, &button, QSize(10, 10)),
             style.baseStyle()->sizeFromContents(QStyle::CT_PushButton, &button, QSize(10, 10)));
}

void TestPanelWidgets::iconStylePaintsEntryOnly()
{
    IconProxyStyle style;
    QImage img(48, 32, QImage::Format_ARGB32);
    QPixmap red(24, 24);
    red.fill(Qt::red);

    // Each call starts from a white image, so nothing carries over from the previous state. The
    // painter ends with the lambda, before any pixel is read.
    auto paint = [&](bool selected, bool checked, bool withIcon) {
        img.fill(Qt::white);
        QStyleOptionMenuItem opt;
        opt.rect = QRect(0, 0, 48, 32);
        opt.text = QStringLiteral("never drawn");
        opt.checked = checked;
        opt.state = selected ? QStyle::State_Selected : QStyle::State_None;
        if (withIcon)
            opt.icon = QIcon(red);
        QPainter p(&img);
        style.drawControl(QStyle::CE_MenuItem, &opt, &p);
    };

    paint(true, false, false);
    // The corner pixel lies outside the icon's area and so shows the background alone. Hovering
    // must tint it blue, checking must make it a neutral grey: red and blue nearly equal, and red
    // below 250 to rule out plain white.
    const QColor hovered = img.pixelColor(1, 1);
    QVERIFY(hovered.blue() > hovered.red());
    paint(false, true, false);
    const QColor checked = img.pixelColor(1, 1);
    QVERIFY(qAbs(checked.red() - checked.blue()) < 3 && checked.red() < 250);
    paint(false, false, false);
    QCOMPARE(img.pixelColor(1, 1), QColor(Qt::white));
    // The icon sits at x = (48 - 32 + 2) / 2 = 9, y = 1.
    paint(false, false, true);
    QCOMPARE(img.pixelColor(9, 1), QColor(Qt::red));
    QCOMPARE(img.pixelColor(8, 1), QColor(Qt::white));
    // The icon is 24 pixels square, so from (9, 1) it reaches x = 9 + 23 = 32 and y = 1 + 23 = 24.
    // This is its last pixel, and x = 33 is the first one beyond it.
    QCOMPARE(img.pixelColor(32, 24), QColor(Qt::red));
    QCOMPARE(img.pixelColor(33, 24), QColor(Qt::white));
}

void TestPanelWidgets::panelToggleAndCompact()
{
    QWidget owner;
    TestPanel panel(&owner);
    panel.show();
    QVERIFY(!panel.isCollapsed());
    QVERIFY(panel.content()->isVisible());
    // createNavBar passes the owner to the header, yet the finished panel must be the header's
    // parent.
    QCOMPARE(panel.navBar()->parentWidget(), static_cast<QWidget*>(&panel));

    // Despite its name this is a toggle: called on a collapsed panel it opens it again.
    panel.hideGroupBox();
    QVERIFY(panel.isCollapsed());
    QVERIFY(!panel.content()->isVisible());
    QCOMPARE(panel.hookCalls, 1);

    // Compact: content shown, toggling refused, width capped.
    panel.setCompactMode(true);
    QVERIFY(panel.content()->isVisible());
    QCOMPARE(panel.maximumWidth(), dpiScaled(320));
    QVERIFY(!panel.navBar()->collapseButton()->isVisible());
    QVERIFY(panel.navBar()->iconButton()->icon().isNull());
    panel.hideGroupBox();
    // The collapsed flag survives compact mode although the content is showing. Here the two
    // differ on purpose, and the flag is what the panel goes back to afterwards. The refused
    // toggle must not run the hook either.
    QVERIFY(panel.isCollapsed());
    QCOMPARE(panel.hookCalls, 1);

    // Leaving compact mode restores the collapsed look.
    panel.toggleCompactMode();
    QVERIFY(!panel.isCompact());
    QVERIFY(!panel.content()->isVisible());
    QCOMPARE(panel.maximumWidth(), dpiScaled(640));
    QVERIFY(panel.navBar()->collapseButton()->isVisible());
    QVERIFY(!panel.navBar()->iconButton()->icon().isNull());
    // The title shows whole, and the header asks for no more than its
    // icon, title and collapse button (no fixed width wider than a dock).
    QVERIFY(panel.navBar()->iconButton()->width() >= panel.navBar()->iconButton()->sizeHint().width());
    QVERIFY(panel.navBar()->minimumSizeHint().width() <
            panel.navBar()->iconButton()->sizeHint().width() + dpiScaled(80));
}

void TestPanelWidgets::headerClicksToggleOnce()
{
    QWidget owner;
    TestPanel panel(&owner);
    panel.resize(400, 120);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, kvtest::kWaitMs));
    KvNavBar* bar = panel.navBar();

    // Press and release are sent separately to pin down that the fold happens on release.
    QTest::mousePress(bar->collapseButton(), Qt::LeftButton);
    QVERIFY(!panel.isCollapsed());
    QTest::mouseRelease(bar->collapseButton(), Qt::LeftButton);
    QVERIFY(panel.isCollapsed());

    // The empty header area, right of the title.
    const QPoint empty(bar->width() - bar->collapseButton()->width() - 10, bar->height() / 2);
    // Makes sure the chosen point really misses the buttons; otherwise the release below would
    // test a button and not the bare header.
    QVERIFY(!bar->childAt(empty) || !qobject_cast<QPushButton*>(bar->childAt(empty)));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, empty);
    QVERIFY(!panel.isCollapsed());

    // The (disabled) title button toggles once, not twice.
    QTest::mouseRelease(bar->iconButton(), Qt::LeftButton);
    QVERIFY(panel.isCollapsed());
    // One call each for the collapse button, the empty area and the title makes three. A title
    // click handled by both the button and the header would make four and leave the panel open.
    QCOMPARE(panel.hookCalls, 3);

    panel.setCompactMode(true);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(panel.hookCalls, 3);
}

void TestPanelWidgets::headerIconKeepsColourWhenDisabled()
{
    QPixmap pm(8, 8);
    pm.fill(QColor(200, 30, 30));
    QTemporaryDir dir;
    const QString path = dir.path() + "/icon.png";
    QVERIFY(pm.save(path));
    // QIcon normally derives a greyed picture for the disabled state, so the header icon has to
    // bring its own for that state. PNG is lossless, which allows an exact colour comparison, and
    // the directory outlives the icon, so the file is there whenever it is rendered.
    const QIcon icon = KvPanel::makeHeaderIcon(path);
    const QImage disabled = icon.pixmap(QSize(8, 8), QIcon::Disabled).toImage();
    QCOMPARE(disabled.pixelColor(4, 4), QColor(200, 30, 30));
}

void TestPanelWidgets::camListRowsAndDuplicates()
{
    QWidget owner;
    KvCamListPanel list(&owner);
    QCOMPARE(list.title(), textById("ids_cameralist"));
    QCOMPARE(list.iconPath(), QStringLiteral(":/images/camera.png"));
    // The list starts with one line, and each camera adds a row and a line after it: n cameras
    // give 2n + 1 items, so the two listed below give five.
    QCOMPARE(layoutKinds(list.listLayout()), QStringList{ "line" });

    list.addCamera(QStringLiteral("Cam A"), eCameraUsb, 0);
    list.addCamera(QStringLiteral("Cam A"), eCameraUsb, 5);  // same kind and name: skipped
    list.addCamera(QStringLiteral("Cam A"), eScmosStandard, 0);  // another kind: listed
    QCOMPARE(list.entries().size(), 2);
    QCOMPARE(list.entries()[1].kind, eScmosStandard);
    // The first entry wins: its index stays 0 and is not replaced by the 5 of the skipped
    // duplicate.
    QCOMPARE(list.entries()[0].index, 0);
    QCOMPARE(layoutKinds(list.listLayout()), (QStringList{ "line", "row", "line", "row", "line" }));
}

void TestPanelWidgets::camListClicks()
{
    QWidget owner;
    KvCamListPanel list(&owner);
    list.addCamera(QStringLiteral("none"), eCameraNone, 0);
    list.addCamera(QStringLiteral("Cam B"), eCameraNet, 0);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list, kvtest::kWaitMs));
    QSignalSpy spy(&list, &KvCamListPanel::camClicked);

    const QList<KvLabel*> rows = list.findChildren<KvLabel*>();
    QCOMPARE(rows.size(), 2);
    // The order of findChildren is not relied on; the placeholder is recognised by its kind 0, and
    // the other row must then be the camera.
    KvLabel* placeholder = rows[0]->kind() == 0 ? rows[0] : rows[1];
    KvLabel* camera = placeholder == rows[0] ? rows[1] : rows[0];

    QTest::mouseClick(placeholder, Qt::LeftButton);
    QTest::mouseClick(camera, Qt::RightButton);
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(camera, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    const KVCamList picked = spy.takeFirst().at(0).value<KVCamList>();
    QCOMPARE(picked.kind, eCameraNet);
    QCOMPARE(picked.name, QStringLiteral("Cam B"));

    // Hovering underlines a camera row only.
    QEvent enter(QEvent::Enter);
    // Sending the events directly avoids moving the real pointer and delivers them before the call
    // returns, so the style sheets can be read at once.
    QCoreApplication::sendEvent(placeholder, &enter);
    QCoreApplication::sendEvent(camera, &enter);
    QVERIFY(placeholder->styleSheet().isEmpty());
    QVERIFY(camera->styleSheet().contains("underline"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(camera, &leave);
    QVERIFY(!camera->styleSheet().contains("underline"));
}

void TestPanelWidgets::camListClear()
{
    QWidget owner;
    KvCamListPanel list(&owner);
    list.addCamera(QStringLiteral("A"), eCameraUsb, 0);
    list.addCamera(QStringLiteral("B"), eCameraUsb, 1);
    list.clearCameras();
    QVERIFY(list.entries().isEmpty());
    QCOMPARE(layoutKinds(list.listLayout()), QStringList{ "line" });
    // Rows given to deleteLater leave the layout at once but remain children until their deferred
    // deletion is handled. The test does not return to the event loop, so it has to flush those
    // events itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(list.findChildren<KvLabel*>().size(), 0);
    // Same name and kind as before the clearing: the duplicate check must not remember removed
    // cameras.
    list.addCamera(QStringLiteral("A"), eCameraUsb, 0);
    QCOMPARE(list.entries().size(), 1);
}

void TestPanelWidgets::dockBarButtonsInOrder()
{
    QMainWindow w;
    auto* bar = new KvDockBar(&w);
    TestPanel a(&w, 40), b(&w, 50);
    bar->addPanel(&a);
    // A null panel is ignored and gets no button, which the count of five confirms: show,
    // separator, two panels, closing action.
    bar->addPanel(nullptr);
    bar->addPanel(&b);
    QList<QAction*> acts = bar->actions();
    // show, separator, panel buttons..., closing action.
    QCOMPARE(acts.size(), 5);
    QCOMPARE(acts.first(), bar->showAction());
    QCOMPARE(acts.last(), bar->closingAction());
    QVERIFY(!bar->closingAction()->isEnabled());
    QCOMPARE(acts[2]->text(), a.title());
    QCOMPARE(acts[3]->text(), b.title());
    QVERIFY(acts[2]->isCheckable() && !acts[2]->isChecked());

    bar->clearPanels();
    // Only the three fixed actions remain. Adding the panels again in reverse then shows that
    // buttons follow the order of adding.
    QCOMPARE(bar->actions().size(), 3);
    bar->addPanel(&b);
    bar->addPanel(&a);
    acts = bar->actions();
    QCOMPARE(acts[2]->text(), b.title());
    QCOMPARE(acts[3]->text(), a.title());
    QCOMPARE(acts.last(), bar->closingAction());
}

void TestPanelWidgets::dockBarShowsAndHidesPanel()
{
    QMainWindow w;
    w.resize(800, 600);
    auto* bar = new KvDockBar(&w);
    w.addToolBar(Qt::LeftToolBarArea, bar);
    // The panels are declared after the window so that they are destroyed first. Showing one makes
    // it a child of the container, and a window destroyed before them would try to delete these
    // stack objects.
    TestPanel a(&w, 40), b(&w, 50);
    bar->addPanel(&a);
    bar->addPanel(&b);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    QActionGroup* g = bar->group();
    // The group holds the panel buttons alone, in the order of adding, so index 0 is the first
    // panel without counting the fixed actions.
    QAction* actA = g->actions()[0];
    QAction* actB = g->actions()[1];

    actA->trigger();
    QVERIFY(bar->container()->isVisible());
    QVERIFY(a.isVisible());
    QCOMPARE(a.parentWidget(), bar->container());
    QVERIFY(actA->isChecked());
    QCOMPARE(bar->currentPanel(), static_cast<KvPanel*>(&a));
    QCOMPARE(bar->container()->x(), bar->x() + bar->width() + 2);
    // The button's position is relative to the bar, so the bar's own offset is added to compare it
    // with the container. The panel opens level with its button, two pixels beside the bar.
    QCOMPARE(bar->container()->y(), bar->y() + bar->widgetForAction(actA)->geometry().top());

    actB->trigger();
    QVERIFY(!a.isVisible());
    QVERIFY(b.isVisible());
    QVERIFY(actB->isChecked());
    QVERIFY(!actA->isChecked());

    // Triggering the open panel's button closes it. An exclusive action group would by itself
    // leave that button checked, so the bar must clear it explicitly.
    actB->trigger();
    QVERIFY(!bar->container()->isVisible());
    QVERIFY(!actA->isChecked() && !actB->isChecked());
    QCOMPARE(bar->currentPanel(), nullptr);

    actA->trigger();
    QSignalSpy spy(bar, &KvDockBar::sideBarHidden);
    // Hiding the bar must also take the open panel with it and release its button, or the
    // container would float without a bar.
    bar->showAction()->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), false);
    QVERIFY(!bar->isVisible());
    QVERIFY(!bar->container()->isVisible());
    QVERIFY(!actA->isChecked());
}

void TestPanelWidgets::dockBarAlignsTallPanelWithBottom()
{
    QMainWindow w;
    w.resize(600, 300);
    auto* bar = new KvDockBar(&w);
    w.addToolBar(Qt::LeftToolBarArea, bar);
    // With 260 pixels of content plus a header in a window 300 high, the tall panel cannot start
    // level with the second button without running past the bar. It is moved up until the bottom
    // edges meet.
    TestPanel small(&w, 20), tall(&w, 260);
    bar->addPanel(&small);
    bar->addPanel(&tall);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    bar->group()->actions()[1]->trigger();
    QWidget* c = bar->container();
    QCOMPARE(c->y() + c->height(), bar->y() + bar->height());
}

void TestPanelWidgets::dockBarHistogramNotice()
{
    QMainWindow w;
    auto* bar = new KvDockBar(&w);
    w.addToolBar(Qt::LeftToolBarArea, bar);
    HistLikePanel hist(&w, 30);
    TestPanel other(&w, 30);
    bar->addPanel(&hist);
    bar->addPanel(&other);
    w.show();
    QSignalSpy spy(&hist, &HistLikePanel::histPanelHideStatusChanged);
    bar->group()->actions()[0]->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), int(eHideHistogram));
    // takeFirst has emptied the spy, so the count of one after this is a second notice, sent on
    // closing. Opening the other panel afterwards adds none.
    bar->group()->actions()[0]->trigger();
    QCOMPARE(spy.count(), 1);
    bar->group()->actions()[1]->trigger();
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestPanelWidgets)
#include "tst_panelwidgets.moc"
