// What a real window manager offers for the program's message boxes and
// small dialogs: a title and a close button, neither minimise nor maximise.
// The test starts an X server of its own (Xvfb, on a display it picks) with
// openbox, runs this program again on it as the dialogs' side, and reads
// each dialog's _NET_WM_ALLOWED_ACTIONS as the manager set it (xprop).
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <functional>

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "app/kvautocapturedlg.h"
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

namespace {
const char kShowDialogs[] = "--show-dialogs";

struct DialogCase
{
    const char* name;
    std::function<QDialog*(MainWindow&)> make;
};

// Every message box and small dialog, each as the program makes it, with
// the main window as parent.
QList<DialogCase> dialogCases()
{
    const QList<Calibration> list{ { QStringLiteral("10X"), 1000.0, 2 } };
    return {
        { "save failure",
          [](MainWindow& w) -> QDialog* {
              return new KvMessageBox(&w, textWithPath("ids_savefilefail2", QStringLiteral("/data/sample.png")),
                                      MSG_OK, MSG_OK);
          } },
        { "modified",
          [](MainWindow& w) -> QDialog* {
              return new KvMessageBox(&w, textWithPath("IDD_PROMTSAVE.page", QStringLiteral("sample.png")),
                                      MSG_YES | MSG_NO | MSG_YESTOALL | MSG_NOTOALL | MSG_CANCEL, MSG_YES);
          } },
        { "disconnected",
          [](MainWindow& w) -> QDialog* {
              return new KvMessageBox(&w, textById("ids_surpriseremoval"), MSG_OK, MSG_OK);
          } },
        { "settings", [](MainWindow& w) -> QDialog* { return w.settingsDialog(); } },
        { "trigger options", [](MainWindow& w) -> QDialog* { return w.triggerOptionDialog(); } },
        { "time lapse", [](MainWindow& w) -> QDialog* { return w.timeLapseDialog(); } },
        { "exposure time", [](MainWindow& w) -> QDialog* { return new KvExpTimeEditDialog(100, 1, 1000, true, &w); } },
        { "calibration", [list](MainWindow& w) -> QDialog* { return new KvCalibrationDlg(list, true, &w); } },
        { "calibration edit",
          [list](MainWindow& w) -> QDialog* { return new KvCalibEditDlg(list.first(), list, &w); } },
        { "resolution", [list](MainWindow& w) -> QDialog* { return new KvReadCalibDlg(list, 1000.0, &w); } },
        { "scale bar", [](MainWindow& w) -> QDialog* { return new KvScaleBarDlg(true, 2, &w); } },
        { "shape properties", [](MainWindow& w) -> QDialog* { return new InfoDialog(&w); } },
        { "text edit", [](MainWindow& w) -> QDialog* { return new TextEditDialog(QStringLiteral("t"), &w); } },
        { "timer", [](MainWindow& w) -> QDialog* { return new KvTimerDialog(&w); } },
    };
}

// The dialogs' side, on the X server the test started: the main window and
// every dialog shown over it, modal as when the program runs them; one line
// "window id<TAB>name" per dialog once it is on screen, then "ready".
int showDialogs(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvtest::setUpProgram();
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, kvtest::kFrameWaitMs))
        return 1;
    for (const DialogCase& c : dialogCases()) {
        QDialog* dlg = c.make(w);
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg, kvtest::kFrameWaitMs))
            return 1;
        std::printf("%llu\t%s\n", static_cast<unsigned long long>(dlg->winId()), c.name);
        std::fflush(stdout);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// Waits for the next whole line of a process's output; empty at the ceiling
// or when the process has ended.
QString nextLine(QProcess& p)
{
    QDeadlineTimer deadline(kvtest::kFrameWaitMs);
    while (!p.canReadLine()) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            return QString();
        p.waitForReadyRead(100);
    }
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(kvtest::kFrameWaitMs)) {
        p.kill();
        p.waitForFinished(kvtest::kFrameWaitMs);
    }
}
} // namespace

class TestDialogWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void managerOffersNoMinimiseOrMaximise_data();
    void managerOffersNoMinimiseOrMaximise();

private:
    // xprop's output for those arguments on the test's display.
    QString xprop(const QStringList& args);
    // xprop's output once it holds `wanted`; the last output at the ceiling.
    QString xpropOnce(const QStringList& args, const QString& wanted);

    QString m_display;
    QProcess m_server;
    QProcess m_manager;
    QTemporaryDir m_scratch;
    QProcess m_dialogs;
    QMap<QString, QString> m_windows; // dialog name -> window id
};

QString TestDialogWindowManager::xprop(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), QStringList{ QStringLiteral("-display"), m_display } + args);
    if (!p.waitForFinished(kvtest::kFrameWaitMs))
        p.kill();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString TestDialogWindowManager::xpropOnce(const QStringList& args, const QString& wanted)
{
    QDeadlineTimer deadline(kvtest::kFrameWaitMs);
    QString out = xprop(args);
    while (!out.contains(wanted) && !deadline.hasExpired()) {
        QTest::qWait(50);
        out = xprop(args);
    }
    return out;
}

void TestDialogWindowManager::initTestCase()
{
    for (const char* tool : { "Xvfb", "openbox", "xprop" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing (tools/packages.txt)").arg(QLatin1String(tool))));

    // A display of the test's own: the server picks a free number and
    // writes it out.
    m_server.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"),
                                             QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp") });
    QVERIFY(m_server.waitForStarted(kvtest::kFrameWaitMs));
    const QString number = nextLine(m_server);
    QVERIFY2(!number.isEmpty() && number.toInt() >= 0, qPrintable(number));
    m_display = QLatin1Char(':') + number;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // The manager is there once it names its check window on the root. Its
    // output goes to a file, so that it never waits on a full pipe; one
    // that ended before (it could not take the display, or was ended from
    // outside) is started again, and its words are in the failure.
    QVERIFY(m_scratch.isValid());
    const QString managerLog = m_scratch.filePath(QStringLiteral("openbox.log"));
    m_manager.setProcessEnvironment(env);
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.setStandardOutputFile(managerLog, QIODevice::Append);
    QString check;
    QString ends;
    for (int start = 0; start < 3 && !check.contains(QLatin1String("window id")); ++start) {
        m_manager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        QVERIFY(m_manager.waitForStarted(kvtest::kFrameWaitMs));
        QDeadlineTimer deadline(kvtest::kFrameWaitMs);
        for (;;) {
            check = xprop({ QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
            if (check.contains(QLatin1String("window id")) || m_manager.state() == QProcess::NotRunning ||
                deadline.hasExpired())
                break;
            QTest::qWait(50);
        }
        if (m_manager.state() == QProcess::NotRunning)
            ends += QStringLiteral("openbox ended with status %1; ").arg(m_manager.exitCode());
    }
    QFile log(managerLog);
    const QString said = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    QVERIFY2(check.contains(QLatin1String("window id")),
             qPrintable(check + QLatin1Char('\n') + ends + QStringLiteral("its output: ") + said));

    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under AddressSanitizer the X libraries of the dialogs' side need
    // their own suppressions.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + QStringLiteral(":suppressions=") + qEnvironmentVariable("KV_SOURCE_DIR") +
                       QStringLiteral("/tools/sanitizers/asan.supp"));
    m_dialogs.setProcessEnvironment(env);
    m_dialogs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_dialogs.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kShowDialogs) });
    QVERIFY(m_dialogs.waitForStarted(kvtest::kFrameWaitMs));
    for (QString line = nextLine(m_dialogs); line != QLatin1String("ready"); line = nextLine(m_dialogs)) {
        QVERIFY2(!line.isEmpty(), "the dialogs' side ended or fell silent");
        const QStringList parts = line.split(QLatin1Char('\t'));
        QCOMPARE(parts.size(), 2);
        m_windows.insert(parts[1], parts[0]);
    }
}

void TestDialogWindowManager::cleanupTestCase()
{
    stop(m_dialogs);
    stop(m_manager);
    stop(m_server);
}

void TestDialogWindowManager::managerOffersNoMinimiseOrMaximise_data()
{
    QTest::addColumn<QString>("name");
    for (const DialogCase& c : dialogCases())
        QTest::newRow(c.name) << QString::fromLatin1(c.name);
}

void TestDialogWindowManager::managerOffersNoMinimiseOrMaximise()
{
    QFETCH(QString, name);
    QVERIFY2(m_windows.contains(name), qPrintable(name));
    const QString actions = xpropOnce({ QStringLiteral("-id"), m_windows.value(name),
                                        QStringLiteral("_NET_WM_ALLOWED_ACTIONS") },
                                      QStringLiteral("_NET_WM_ALLOWED_ACTIONS(ATOM) ="));
    // The manager took the window on: it may be moved and closed ...
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    // ... but neither minimised, maximised nor resized.
    for (const char* action : { "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE" })
        QVERIFY2(!actions.contains(QLatin1String(action)), qPrintable(actions));
    // The manager framed it with a title bar.
    const QString frame = xpropOnce({ QStringLiteral("-id"), m_windows.value(name),
                                      QStringLiteral("_NET_FRAME_EXTENTS") },
                                    QStringLiteral("_NET_FRAME_EXTENTS(CARDINAL) ="));
    const QStringList extents = frame.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QCOMPARE(extents.size(), 4);
    QVERIFY2(extents[2].trimmed().toInt() > extents[3].trimmed().toInt(), qPrintable(frame)); // top above bottom
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kShowDialogs) == 0)
        return showDialogs(argc, argv);
    QApplication app(argc, argv);
    TestDialogWindowManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogwindowmanager.moc"
