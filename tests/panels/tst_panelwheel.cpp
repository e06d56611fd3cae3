// The mouse wheel over the side dock's column of camera panels: it scrolls
// the column, and a spin box or combo box under the pointer takes it only
// while it has the focus; a slider never does.
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvpanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

Q_DECLARE_METATYPE(std::function<QWidget*(KvCtrlPanel*)>)

namespace {
using ControlFn = std::function<QWidget*(KvCtrlPanel*)>;

// The value a turn of the wheel would change.
int valueOf(QWidget* control)
{
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return slider->value();
    return -1;
}

// The panel that holds a control.
KvPanel* panelOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* panel = qobject_cast<KvPanel*>(w))
            return panel;
    }
    return nullptr;
}
} // namespace

class TestPanelWheel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wheelOverTheColumn_data();
    void wheelOverTheColumn();

private:
    // A turn of the wheel at the middle of control, delivered as the window
    // system does: to the innermost widget there, from where it travels up.
    void turn(QWidget* control, int delta);

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestPanelWheel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(
        m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n[kvvideoinput]\ndevices = none\n"));
    kvtest::setUpProgram();
}

void TestPanelWheel::init()
{
    m_window = new MainWindow;
    // Low enough that the column of panels has to scroll.
    m_window->resize(1000, 520);
    // As the program's start does: the window filters every event.
    qApp->installEventFilter(m_window);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window, kvtest::kFrameWaitMs));
    QVERIFY(kvtest::openCameraOfKind(m_window, eCameraUsb));
}

void TestPanelWheel::cleanup()
{
    qApp->removeEventFilter(m_window);
    kvtest::closeWindow(m_window);
}

void TestPanelWheel::turn(QWidget* control, int delta)
{
    const QPoint middle = control->rect().center();
    QWidget* target = control->childAt(middle);
    if (!target)
        target = control;
    const QPointF at = target->mapFrom(control, middle);
    QWheelEvent e(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(target, &e);
}

void TestPanelWheel::wheelOverTheColumn_data()
{
    QTest::addColumn<ControlFn>("control");
    QTest::addColumn<bool>("takesWithFocus");
    QTest::newRow("dark-field frame count")
        << ControlFn([](KvCtrlPanel* c) -> QWidget* { return c->dfcPanel()->findChild<QSpinBox*>(); }) << true;
    QTest::newRow("histogram channel")
        << ControlFn([](KvCtrlPanel* c) -> QWidget* { return c->histPanel()->findChild<QComboBox*>(); }) << true;
    QTest::newRow("slider") << ControlFn([](KvCtrlPanel* c) -> QWidget* {
        // The first slider of the panels the camera shows.
        for (KvPanel* p : c->visiblePanels()) {
            for (QSlider* s : p->findChildren<QSlider*>()) {
                if (!s->isHidden() && s->isEnabled())
                    return s;
            }
        }
        return nullptr;
    }) << false;
}

void TestPanelWheel::wheelOverTheColumn()
{
    QFETCH(ControlFn, control);
    QFETCH(bool, takesWithFocus);
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    QWidget* w = control(ctrl);
    QVERIFY(w);
    KvPanel* panel = panelOf(w);
    QVERIFY(panel);
    if (panel->isCollapsed())
        panel->hideGroupBox();
    auto* scroll = ctrl->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kvtest::kFrameWaitMs); // the column is taller than the dock
    scroll->ensureWidgetVisible(w);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible() && w->isEnabled() && !w->visibleRegion().isEmpty(),
                             kvtest::kFrameWaitMs);
    // A focus elsewhere, so the control has none.
    m_window->tabWidget()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->tabWidget()->hasFocus(), kvtest::kFrameWaitMs);

    // Without the focus: the column scrolls, the control keeps its value
    // and gets no focus.
    const int value = valueOf(w);
    const int position = bar->value();
    const int delta = position < bar->maximum() ? -120 : 120; // toward where the column can go
    turn(w, delta);
    QCOMPARE(valueOf(w), value);
    QVERIFY(!w->hasFocus());
    QVERIFY2(bar->value() != position, qPrintable(QString::number(bar->value())));

    // With the focus a spin or combo box takes the turn; a slider never.
    scroll->ensureWidgetVisible(w);
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(w->hasFocus(), kvtest::kFrameWaitMs);
    const int scrolled = bar->value();
    turn(w, value > 1 ? 120 : -120);
    if (takesWithFocus) {
        QVERIFY(valueOf(w) != value);
        QCOMPARE(bar->value(), scrolled);
    } else {
        QCOMPARE(valueOf(w), value);
    }
}

QTEST_MAIN(TestPanelWheel)
#include "tst_panelwheel.moc"
