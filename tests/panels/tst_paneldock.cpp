#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include "base/appglobals.h"
#include "app/mainwindow.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

// Every camera control panel, each variant shown and expanded, fits the
// side dock of the main window at its standard width: nothing is cut off
// at the right edge and no text shows as a bare text id. The 144 DPI rows
// set the program's DPI and a font half as large again, as a 144 DPI
// screen does.
class TestPanelDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyPanelFitsTheDock_data();
    void everyPanelFitsTheDock();

private:
    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
    QFont m_font;
};

void TestPanelDock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = none\n[kovranam]\ncameras = none\n"));
    kvtest::setUpProgram();
    m_font = QApplication::font();
}

void TestPanelDock::cleanup()
{
    kvtest::closeWindow(m_window);
    QApplication::setFont(m_font);
    kv::g_screenDpi = 96;
}

void TestPanelDock::everyPanelFitsTheDock_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("compact");
    QTest::newRow("96 dpi") << 96 << false;
    QTest::newRow("96 dpi compact") << 96 << true;
    QTest::newRow("144 dpi") << 144 << false;
    QTest::newRow("144 dpi compact") << 144 << true;
}

void TestPanelDock::everyPanelFitsTheDock()
{
    QFETCH(int, dpi);
    QFETCH(bool, compact);
    kv::g_screenDpi = dpi;
    QFont font = m_font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * dpi / 96.0);
    else
        font.setPixelSize(font.pixelSize() * dpi / 96);
    QApplication::setFont(font);

    m_window = new MainWindow;
    m_window->resize(dpiScaled(1200), dpiScaled(800));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* scroll = ctrl->findChild<QScrollArea*>();
    QVERIFY(scroll);

    // Every variant at once, expanded (or compact), as no camera shows them.
    for (KvPanel* panel : ctrl->panels()) {
        panel->show();
        if (panel->isCollapsed())
            panel->hideGroupBox();
        if (panel->isCompact() != compact)
            panel->toggleCompactMode();
    }
    ctrl->setPanelsEnabled(true);
    // The window has laid out the dock once it honours the container's minimum.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->widget()->width() > 0 && ctrl->width() >= ctrl->minimumSizeHint().width(),
                             kvtest::kWaitMs);
    QCoreApplication::processEvents();

    // The dock keeps its standard width: the panels fit in it, rather than
    // widening it.
    const int standard = dpiScaled(320);
    QVERIFY2(m_window->sideDock()->width() <= standard + dpiScaled(8),
             qPrintable(QString("dock %1 wide, standard %2").arg(m_window->sideDock()->width()).arg(standard)));
    const int viewport = scroll->viewport()->width();
    const QMargins column = scroll->widget()->layout()->contentsMargins();
    const int room = viewport - column.left() - column.right();
    QVERIFY2(scroll->widget()->width() <= viewport,
             qPrintable(QString("column %1 wide in a viewport of %2").arg(scroll->widget()->width()).arg(viewport)));

    const QRegularExpression rawId(QStringLiteral("^(ids_|IDD_|IDC_|IDS_)"));
    for (KvPanel* panel : ctrl->panels()) {
        const QString name = QString::fromLatin1(panel->metaObject()->className());
        QVERIFY2(panel->minimumSizeHint().width() <= room,
                 qPrintable(QString("%1 needs %2 of %3").arg(name).arg(panel->minimumSizeHint().width()).arg(room)));
        QVERIFY2(panel->geometry().right() < viewport, qPrintable(name));
        QVERIFY2(!panel->title().isEmpty(), qPrintable(name));
        // Every visible control lies inside its panel.
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(panel) || w->width() <= 0)
                continue;
            const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
            QVERIFY2(r.right() <= panel->width(),
                     qPrintable(QString("%1: %2 \"%3\" ends at %4 of %5")
                                    .arg(name, w->metaObject()->className(), w->objectName())
                                    .arg(r.right())
                                    .arg(panel->width())));
            // A label, button or box never shows less than it needs.
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
                QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                         qPrintable(QString("%1: %2 %3 of %4")
                                        .arg(name, w->metaObject()->className())
                                        .arg(w->width())
                                        .arg(w->minimumSizeHint().width())));
            }
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                text = g->title();
            QVERIFY2(!rawId.match(text).hasMatch(), qPrintable(name + ": " + text));
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                QVERIFY2(!b->text().isEmpty() || !b->icon().isNull(), qPrintable(name + ": a button without text"));
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i)
                    QVERIFY2(!c->itemText(i).isEmpty() && !rawId.match(c->itemText(i)).hasMatch(),
                             qPrintable(name + ": item " + c->itemText(i)));
            }
        }
    }
}

QTEST_MAIN(TestPanelDock)
#include "tst_paneldock.moc"
