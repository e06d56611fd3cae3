/*
 * Checks that the program's dialogs ask for a title and a close button and for no minimise,
 * maximise or help button. One test builds dialogs one at a time from a table of factories; the
 * other walks the dialogs that a main window owns. Both pass each dialog to flagFault, which reads
 * its window flags and returns the fault as text. No dialog has to be shown, since the flags are
 * only what the window manager is asked for.
 */
#include <QtTest>

#include <QDialog>
#include <QSettings>
#include <functional>
#include <memory>

#include "app/kvautocapturedlg.h"
#include "base/kvmessagebox.h"
#include "app/kvsetdlg.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "measure/infodialog.h"
#include "measure/kvcalibeditdlg.h"
#include "measure/kvcalibrationdlg.h"
#include "measure/kvreadcalibdlg.h"
#include "measure/kvscalebardlg.h"
#include "measure/texteditdialog.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvtimerdialog.h"
#include "support_panels.h"
#include "tests/support/programsettings.h"

// Lets a factory be stored in a QVariant, which the test table's column and QFETCH need. It has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::function<QDialog*()>)

namespace {
// A dialog shows a title and a close button only: the window manager is told
// not to add minimise, maximise or help buttons.
QString flagFault(const QDialog* dlg)
{
    // Returns the first fault found, or an empty string when the flags are as wanted.
    const Qt::WindowFlags f = dlg->windowFlags();
    // The window type is a value within the mask, not a single bit: Qt::Dialog includes the bit of
    // Qt::Window, and Qt::Tool includes those of Qt::Dialog. A plain bit test would accept other
    // window types.
    if ((f & Qt::WindowType_Mask) != Qt::Dialog)
        return QStringLiteral("not a dialog window");
    // Without this hint the title and button hints do not replace the default decoration.
    if (!(f & Qt::CustomizeWindowHint))
        return QStringLiteral("window manager's default buttons");
    if (f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint))
        return QStringLiteral("minimise, maximise or help button");
    if (!(f & Qt::WindowCloseButtonHint) || !(f & Qt::WindowTitleHint))
        return QStringLiteral("no title or close button");
    return QString();
}
} // namespace

class TestDialogFlags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void everyDialogHasDialogFlags_data()
    {
        QTest::addColumn<std::function<QDialog*()>>("make");
        // The factories run later, in the test function, when this local list is gone. Those that
        // need it therefore capture it by value.
        const QList<Calibration> list{ { QStringLiteral("10X"), 1000.0, 2 } };
        // The row's value must have exactly the column's type, so each lambda is wrapped
        // explicitly.
        QTest::newRow("message box") << std::function<QDialog*()>(
            [] { return new KvMessageBox(nullptr, QStringLiteral("text"), MSG_OK | MSG_CANCEL, MSG_OK); });
        QTest::newRow("settings") << std::function<QDialog*()>([] { return new KvSetDlg; });
        QTest::newRow("time lapse") << std::function<QDialog*()>([] { return new KvAutoCaptureDlg; });
        QTest::newRow("trigger options") << std::function<QDialog*()>([] { return new KvTriggerOptionDlg; });
        QTest::newRow("scale bar") << std::function<QDialog*()>([] { return new KvScaleBarDlg(true, 2); });
        QTest::newRow("resolution") << std::function<QDialog*()>([list] { return new KvReadCalibDlg(list, 1000.0); });
        QTest::newRow("calibration edit")
            << std::function<QDialog*()>([list] { return new KvCalibEditDlg(list.first(), list); });
        QTest::newRow("calibration") << std::function<QDialog*()>([list] { return new KvCalibrationDlg(list, true); });
        QTest::newRow("shape properties") << std::function<QDialog*()>([] { return new InfoDialog; });
        QTest::newRow("text edit") << std::function<QDialog*()>([] { return new TextEditDialog(QStringLiteral("t")); });
        QTest::newRow("exposure time")
            << std::function<QDialog*()>([] { return new KvExpTimeEditDialog(100, 1, 1000, true); });
        QTest::newRow("timer") << std::function<QDialog*()>([] { return new KvTimerDialog; });
    }
    void everyDialogHasDialogFlags()
    {
        QFETCH(std::function<QDialog*()>, make);
        // The dialog is made here, one per row, and has no parent, so the pointer has to delete
        // it.
        std::unique_ptr<QDialog> dlg(make());
        const QString fault = flagFault(dlg.get());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The dialogs the main window keeps (settings, time lapse, trigger
    // options and any other it makes) are walked as they are.
    void mainWindowDialogsHaveDialogFlags()
    {
        // Cleared before the window is built, so that settings stored earlier cannot affect it.
        kvtest::programSettings().clear();
        MainWindow w;
        const QList<QDialog*> dialogs = w.findChildren<QDialog*>();
        // Guards against a loop over too few dialogs, or none, which would pass without checking
        // anything.
        QVERIFY(dialogs.size() >= 3);
        for (const QDialog* dlg : dialogs) {
            const QString fault = flagFault(dlg);
            // There are no named rows here, so the class name tells which dialog failed.
            QVERIFY2(fault.isEmpty(), qPrintable(dlg->metaObject()->className() + QStringLiteral(": ") + fault));
        }
    }
};

QTEST_MAIN(TestDialogFlags)
#include "tst_dialogflags.moc"
