/*
 * Runs a real main window against a simulated USB camera and checks that what a user accepts in
 * its dialogs ends up in the settings, the camera, the save names and the files on disk. init
 * makes a new window for each test function and data row and cleanup closes it, while m_dir is one
 * folder for the whole run. Dialogs are edited through runDialog while the call that opened them
 * is still waiting, so results are read once that call has returned. The message boxes of exports
 * and closes are gathered as text and counted instead. Some tests also close the window to see
 * what reached the settings store.
 */
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/kvautocapturedlg.h"
#include "app/kvlangpanel.h"
#include "base/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvucamera.h"
#include "kovracam_api.h"
#include "measure/addshapecommand.h"
#include "measure/infotable.h"
#include "measure/kvcalibmanagerpanel.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvoptionpanel.h"
#include "measure/kvshapesetpanel.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "support_panels.h"
#include "tests/support/fulldisk.h"
#include "tests/support/programsettings.h"
#include "tests/support/simconfig.h"

namespace {
// Runs action; the first modal dialog it opens is handed to edit, then
// closed with its OK (accept) or Cancel (reject) button.
void runDialog(const std::function<void()>& action, const std::function<void(QDialog*)>& edit, bool ok)
{
    // Shared with the handler by reference: it marks the first dialog as taken and, at the end,
    // tells whether one opened at all.
    bool handled = false;
    kvtest::handleModalsDuring(action, [&](QDialog* dlg) {
        // A later dialog, such as a message box raised by the OK click, gets neither the edit nor
        // a click from here.
        if (handled)
            return;
        // Set before edit and the click, since either may open another dialog and bring the
        // handler back in while this call is still running.
        handled = true;
        edit(dlg);
        // Buttons are matched by object name, not by their text, so the search works in whatever
        // language the window is shown.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String(ok ? "ok" : "cancel")) {
                // The dialogs act on release, as a mouse click does.
                QTest::mouseClick(b, Qt::LeftButton);
                // The click has already acted on the dialog; going on would reach the fallback
                // below and close it a second time.
                return;
            }
        // Reached when the dialog has no button of that object name; the result is then set
        // directly.
        ok ? dlg->accept() : dlg->reject();
    });
    // A failed QVERIFY returns from the function it stands in. Here that is runDialog, so the
    // failure is recorded but the calling test runs on; inside an edit callback it ends just the
    // callback, and the button is still pressed.
    QVERIFY(handled);
}
} // namespace

// The main window's option dialogs: settings, time lapse, trigger options,
// and the CSV export.
class TestMainOptions : public QObject
{
    Q_OBJECT

private slots:
    // The folder comes first, since the camera configuration is written into it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // One colour USB camera and no network camera: openColour depends on this, as it takes the
        // first entry of the camera list and accepts it if it is a USB one.
        QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
        kvtest::setUpProgram();
    }
    // QtTest calls this before each test function and again for each data row, so the full-disk
    // export gets a new window for both of its rows.
    void init()
    {
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
    }
    // Runs after a failed test too, so a window left open halfway through does not stay for the
    // next one.
    void cleanup()
    {
        kvtest::closeWindow(m_window);
    }

    void settingsTakeEffectOnOkOnly();
    void triggerOptionsReachTheCamera();
    void timeLapseNeedsACameraAndFollowsTheAction();
    void exportWritesTheListedShapes();
    void exportDialogNamesItsFileType();
    void exportOnAFullDiskKeepsTheOldFile_data();
    void exportOnAFullDiskKeepsTheOldFile();
    void settingsPreviewNamesTheNextSave();
    void damagedSettingsStartBounded();
    void histogramImageGoesToImagePagesOnly();
    void closingFinishesRecordingAndTimeLapse();

private:
    // Opens the first listed camera and returns false instead of failing here, so that the
    // caller's QVERIFY stops the test itself.
    bool openColour()
    {
        const QList<KVCamList> entries = m_window->ctrlPanel()->camListPanel()->entries();
        if (entries.isEmpty() || entries.first().kind != eCameraUsb)
            return false;
        // Selecting a camera may raise a dialog, which would block the test for good; such dialogs
        // are closed, and isCameraOpen decides whether it worked.
        kvtest::closeModalsDuring([&] { m_window->ctrlPanel()->onCamClicked(entries.first()); });
        return m_window->ctrlPanel()->isCameraOpen();
    }

    // Kept for the whole run, so files of one test are still there in the next: both export tests
    // save their own plain.png over the same path.
    QTemporaryDir m_dir;
    // Created in init; damagedSettingsStartBounded replaces it midway, and cleanup closes
    // whichever window is set by then.
    MainWindow* m_window = nullptr;
};

void TestMainOptions::settingsTakeEffectOnOkOnly()
{
    // A reference to the window's own settings, so the checks after each dialog read the live
    // values.
    AppSettings& s = m_window->settings();
    // Two entries, so that OK can drop one and leave one, and a wrongly applied Cancel would show
    // as an empty list.
    s.calibrations = { Calibration{ "10X", 2e6, 2 }, Calibration{ "40X", 8e6, 2 } };
    // All columns start switched on, so a click on an item in the option page can only switch its
    // column off.
    s.measureState = QVector<bool>(19, true).toList();
    s.settingLang = "en";
    // Copies, not references: they must keep the old values while the dialog works on the
    // settings.
    const QList<bool> columnsBefore = s.measureState;
    const QString langBefore = s.settingLang;

    // Cancel after editing every page changes nothing.
    runDialog([&] { m_window->optionsAction()->trigger(); },
              [](QDialog* d) {
                  auto* dlg = qobject_cast<KvSetDlg*>(d);
                  QVERIFY(dlg);
                  dlg->langPanel()->setLanguage("de");
                  dlg->optionPanel()->onItemClicked(dlg->optionPanel()->list()->item(3));
                  dlg->calibPanel()->setCalibrations({});
              },
              false);
    QCOMPARE(s.settingLang, langBefore);
    QCOMPARE(s.measureState, columnsBefore);
    QCOMPARE(s.calibrations.size(), 2);

    // OK takes every page back: naming, language, columns, calibrations.
    const QString folder = m_dir.path() + "/pictures";
    // The same pages are edited as under Cancel, with the naming and pen pages added, so a
    // difference in outcome comes from the button.
    runDialog([&] { m_window->optionsAction()->trigger(); },
              [&](QDialog* d) {
                  auto* dlg = qobject_cast<KvSetDlg*>(d);
                  QVERIFY(dlg);
                  // Pages are switched by the buttons on the left.
                  dlg->pageButtons()->button(KvSetDlg::LanguagePage)->click();
                  QCOMPARE(dlg->pages()->currentIndex(), int(KvSetDlg::LanguagePage));
                  // Taken from the page, changed and put back, so the fields not named here keep
                  // their values.
                  SaveSettings save = dlg->savePanel()->settings();
                  save.image.folder = folder;
                  save.image.prefix = "Slide";
                  save.image.namingRule = eNameCounter;
                  save.image.fileType = eImagePng;
                  dlg->savePanel()->setSettings(save);
                  dlg->langPanel()->setLanguage("ptbr");
                  dlg->optionPanel()->onItemClicked(dlg->optionPanel()->list()->item(3)); // name column
                  QList<Calibration> list = dlg->calibPanel()->calibrations();
                  // Drops 10X; the 40X entry is the one expected to remain after OK.
                  list.removeFirst();
                  dlg->calibPanel()->setCalibrations(list);
                  QList<DefaultProperty> pens = dlg->shapeSetPanel()->defaultProperties();
                  // The list is indexed by shape type, so it must reach past eShapeArbLine before
                  // the two writes below.
                  QVERIFY(pens.size() > int(eShapeArbLine));
                  pens[eShapeArbLine].width = 5;
                  pens[eShapeArbLine].color = QColor(10, 200, 30);
                  dlg->shapeSetPanel()->setDefaultProperties(pens);
              },
              true);
    QCOMPARE(s.settingLang, QStringLiteral("ptbr"));
    QCOMPARE(s.measureState.value(3), false);
    // Item 3 of the option page, entry 3 of measureState and column 3 of the table are the same
    // column; the setting alone would not prove that the table had followed.
    QVERIFY(m_window->measureInfo()->table()->isColumnHidden(3));
    QCOMPARE(s.calibrations.size(), 1);
    QCOMPARE(s.calibrations[0].magnification, QStringLiteral("40X"));
    // New shapes take the new pen.
    std::unique_ptr<KvShape> line(KvMeasureManager::createShape(eShapeArbLine));
    // createShape is static and is given just the type, so the accepted pens must have been passed
    // on to wherever it reads its defaults.
    QCOMPARE(line->penWidth(), 5);
    QCOMPARE(line->penColor(), QColor(10, 200, 30));
    // The folder, prefix and file type are compared, the counter between them is not, so the test
    // does not depend on where counting starts.
    const QString name = m_window->makeSaveFileName(SaveSettings::Image);
    QVERIFY2(name.startsWith(folder + "/Slide") && name.endsWith(".png"), qPrintable(name));

    // The settings reach the store when the window closes.
    kvtest::closeModalsDuring([this] { m_window->close(); });
    QSettings store = kvtest::programSettings();
    QCOMPARE(store.value("SettingLang").toString(), QStringLiteral("ptbr"));
}

void TestMainOptions::triggerOptionsReachTheCamera()
{
    QVERIFY(openColour());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    QVERIFY(camera);
    runDialog([&] { m_window->ctrlPanel()->openTriggerOptionDlg(); },
              [](QDialog* d) {
                  auto* dlg = qobject_cast<KvTriggerOptionDlg*>(d);
                  QVERIFY(dlg);
                  // Three values that go different ways: the show mode is checked in the settings
                  // alone, the delay also in the I/O settings, and delay and counter value in the
                  // camera itself.
                  dlg->modeButtons()->button(eTriggerShowFiles)->click();
                  dlg->triggerDelayBox()->setValue(1234);
                  dlg->counterValueBox()->setValue(17);
              },
              true);
    QCOMPARE(m_window->settings().triggerShowMode, eTriggerShowFiles);
    // The delay is held in two places, the I/O settings and the application settings, and both
    // must take the accepted number.
    QCOMPARE(m_window->ioControlSettings().triggerDelay, 1234);
    QCOMPARE(m_window->settings().triggerDelay, 1234);
    QCOMPARE(m_window->settings().counterValue, 17);
    // The camera has them: read back through the SDK.
    auto* usb = qobject_cast<KvUCamera*>(camera);
    QVERIFY(usb);
    // Asks the camera rather than the window's copy, so a value that was stored but never sent
    // would fail here.
    QCOMPARE(usb->readIoControl(0, KOVRACAM_IOCONTROL_GET_TRIGGERDELAY), 1234);
    QCOMPARE(usb->readIoControl(0, KOVRACAM_IOCONTROL_GET_COUNTERVALUE), 17);

    // Cancel keeps the accepted values.
    runDialog([&] { m_window->ctrlPanel()->openTriggerOptionDlg(); },
              [](QDialog* d) { qobject_cast<KvTriggerOptionDlg*>(d)->triggerDelayBox()->setValue(5); }, false);
    // The 5 typed before Cancel must not replace 1234.
    QCOMPARE(m_window->ioControlSettings().triggerDelay, 1234);
}

void TestMainOptions::timeLapseNeedsACameraAndFollowsTheAction()
{
    QAction* act = m_window->timeLapseAction();
    // The action's text tells whether a time lapse is running: it differs from this one during the
    // run and must come back to it afterwards.
    const QString startText = act->text();
    // Without a camera the action does nothing and asks nothing.
    QVERIFY(kvtest::closeModalsDuring([&] { m_window->onAutoCap(); }).isEmpty());
    QCOMPARE(act->text(), startText);

    QVERIFY(openColour());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    // With a camera open the same action does open the dialog; runDialog fails if it does not.
    runDialog([&] { act->trigger(); },
              [](QDialog* d) {
                  auto* dlg = qobject_cast<KvAutoCaptureDlg*>(d);
                  QVERIFY(dlg);
                  dlg->intervalBox()->setValue(2);
                  dlg->countBox()->setValue(3);
              },
              true);
    QVERIFY(camera->isAutoCapture());
    QCOMPARE(m_window->timeLapseInterval(), 2.0);
    QCOMPARE(m_window->timeLapseCount(), 3);
    QVERIFY(act->text() != startText);

    // Set to a number other than zero, so that the zero checked below proves that stopping reset
    // the counter.
    m_window->timeLapseDialog()->savePanel()->setCounter(5);
    // While a lapse runs the action stops it straight away, so no dialog is handled here.
    act->trigger();
    QVERIFY(!camera->isAutoCapture());
    QCOMPARE(act->text(), startText);
    QCOMPARE(m_window->timeLapseDialog()->savePanel()->counter(), 0);

    // A cancelled dialog starts nothing.
    runDialog([&] { act->trigger(); }, [](QDialog*) {}, false);
    QVERIFY(!camera->isAutoCapture());
}

void TestMainOptions::exportWritesTheListedShapes()
{
    QImage image(800, 600, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QString imagePath = m_dir.path() + "/plain.png";
    QVERIFY(image.save(imagePath));
    m_window->onShowImage(QFileInfo(imagePath));
    KvView* page = m_window->currentPage();
    QVERIFY(page && page->measureManager());
    KvMeasureManager* m = page->measureManager();
    struct Made
    {
        int type;
        QList<QPointF> points;
    };
    // Differing shapes, so the rows differ in their values; the point also gets a name that is
    // awkward for CSV.
    const QList<Made> made = { { eShapeArbLine, { { 10, 20 }, { 30, 20 } } },
                               { eShapePoint, { { 0, 0 } } },
                               { eShapeArrow, { { 100, 100 }, { 200, 150 } } } };
    for (const Made& s : made) {
        KvShape* shape = KvMeasureManager::createShape(s.type);
        QVERIFY(shape);
        shape->setControlPoints(s.points);
        // By the CSV convention the name a,"b" is written as "a,""b""": the comma needs the outer
        // quotes and each inner quote is doubled. The reader below gets the name back only if both
        // were done.
        if (s.type == eShapePoint)
            shape->setName("a,\"b\""); // quoted in the file
        // Inserting at the current count appends, so the shapes keep the order of the list above.
        m->insertShape(shape, m->shapeCount());
    }
    QCOMPARE(m_window->measureInfo()->rowCount(), made.size());

    const QString csv = m_dir.path() + "/export/results.csv";
    QDir().mkpath(m_dir.path() + "/export");
    // Stands in for the file dialog, so the export runs without asking; the empty list of dialogs
    // below confirms it.
    m_window->setExportFileNameSource([&] { return csv; });
    QVERIFY(kvtest::closeModalsDuring([&] { m_window->onExportClicked(); }).isEmpty());
    // A successful export makes its folder the working folder; the full-disk test checks that a
    // failed one does not.
    QCOMPARE(m_window->workDir(), m_dir.path() + "/export");

    // Python's csv module reads the header and one row per shape, with the
    // panel's values.
    QProcess py;
    // utf-8-sig drops a byte order mark if there is one, which would otherwise stick to the first
    // header cell, and newline='' leaves line ends to the csv module. The script prints the row
    // count, the number of header cells, then cells 1 and 9 of each row after the header.
    py.start("python3", { "-c",
                          "import csv,sys\n"
                          "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                          "print(len(rows)); print(len(rows[0]));\n"
                          "[print(r[1]+'|'+r[9]) for r in rows[1:]]",
                          csv });
    QVERIFY(py.waitForFinished(kvtest::kWaitMs));
    // Dropping empty parts removes the piece after the last newline. No shape is lost by it, as
    // its line holds at least the bar.
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The header and three shapes make 4 rows.
    QCOMPARE(out.value(0), QString::number(1 + made.size()));
    QCOMPARE(out.value(1), QStringLiteral("13"));
    for (int i = 0; i < made.size(); ++i) {
        const ShapeInfo info = m_window->measureInfo()->rowInfo(i);
        // A negative length stands for a shape without one and is expected as an empty cell, so
        // its line ends in the bar; a length of 20 would read 20.00.
        const QString length = info.length >= 0 ? QString::number(info.length, 'f', 2) : QString();
        QCOMPARE(out.value(2 + i), info.name + "|" + length);
    }

    // A file that cannot be written is reported, and nothing appears.
    const QString bad = m_dir.path() + "/missing/results.csv";
    // The folder "missing" is never created, so the file cannot be opened for writing.
    m_window->setExportFileNameSource([&] { return bad; });
    const QStringList boxes = kvtest::closeModalsDuring([&] { m_window->onExportClicked(); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!QFile::exists(bad));
}

void TestMainOptions::exportOnAFullDiskKeepsTheOldFile_data()
{
    // One row has an old file to protect, the other must not leave a new one behind.
    QTest::addColumn<bool>("existing");
    QTest::newRow("over an existing file") << true;
    QTest::newRow("a new name") << false;
}

// The table fits in the file's buffer, so only emptying the buffer meets the
// full disk: the export says so, naming the file and the reason, and a file
// that was there is as it was; a new name leaves no file.
void TestMainOptions::exportOnAFullDiskKeepsTheOldFile()
{
    QFETCH(bool, existing);
    kvtest::FullDisk disk;
    KVTEST_QT_NEED_DISK(disk.isReady(), disk);
    QImage image(400, 300, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QString imagePath = m_dir.path() + "/plain.png";
    QVERIFY(image.save(imagePath));
    m_window->onShowImage(QFileInfo(imagePath));
    KvMeasureManager* m = m_window->currentPage() ? m_window->currentPage()->measureManager() : nullptr;
    QVERIFY(m);
    KvShape* rect = KvMeasureManager::createShape(eShapeRect);
    QVERIFY(rect);
    rect->setControlPoints({ { 10, 20 }, { 110, 70 } });
    m->insertShape(rect, 0);
    QCOMPARE(m_window->measureInfo()->rowCount(), 1);

    const QString folder = QString::fromStdString(disk.path());
    const QString csv = folder + "/old.csv";
    const QByteArray old = "Type,Name\nline,L1\n";
    // Written while there is still room. The QFile closes at the end of this block, so its bytes
    // are on the disk before fill takes the rest.
    if (existing) {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QVERIFY(disk.fill());
    // Remembered after the page was opened, so that the last check sees the effect of the export
    // alone.
    const QString workDir = m_window->workDir();
    m_window->setExportFileNameSource([&] { return csv; });
    const QStringList boxes = kvtest::closeModalsDuring([&] { m_window->onExportClicked(); });
    // The source refers to the local csv, so it is taken away before that string goes out of
    // scope.
    m_window->setExportFileNameSource(nullptr);

    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).contains(QDir::toNativeSeparators(csv)), qPrintable(boxes.at(0)));
    // The box must carry the system's own text for the error that this disk gives when it is full,
    // not just a general failure.
    QVERIFY2(boxes.at(0).contains(QString::fromLocal8Bit(std::strerror(disk.spaceError()))), qPrintable(boxes.at(0)));
    // Hidden and system files are listed too, so a temporary file left by the failed export would
    // show up.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The file that fills the disk belongs to the test, not to the export.
    left.removeAll(QString::fromLatin1(kvtest::FullDisk::fillerName()));
    if (existing) {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(left, QStringList{ "old.csv" });
    } else {
        QCOMPARE(left, QStringList());
    }
    QCOMPARE(m_window->workDir(), workDir);
}

void TestMainOptions::exportDialogNamesItsFileType()
{
    // Without a source the window opens its real file dialog, which is what this test looks at.
    m_window->setExportFileNameSource(nullptr);
    // Stays empty if the dialog or its type box is not found, and the comparison at the end then
    // fails.
    QString fileType;
    runDialog([&] { m_window->onExportClicked(); },
              [&](QDialog* d) {
                  auto* dialog = qobject_cast<QFileDialog*>(d);
                  QVERIFY(dialog);
                  // This is the object name of the type box within Qt's own file dialog.
                  if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                      fileType = types->currentText();
              },
              false);
    QCOMPARE(fileType, QStringLiteral("CSV (*.csv)"));
}

// The settings dialog's preview names the file the next quick save writes.
void TestMainOptions::settingsPreviewNamesTheNextSave()
{
    // The save settings are handed out as a copy; the changes count once setSaveSettings puts them
    // back.
    SaveSettings save = m_window->settings().saveSettings();
    save.image.folder = m_dir.path() + "/next";
    save.image.prefix = QString();
    save.image.namingRule = eNameCounter;
    save.image.fileType = eImageJpg;
    m_window->settings().setSaveSettings(save);
    const QString first = m_window->makeSaveFileName(SaveSettings::Image);
    // The test never creates the folder "next", so opening the file also shows that it was made on
    // the way to the name.
    QFile written(first);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.close();
    QFile taken(save.image.folder + "/0002.jpg"); // put there by someone else
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QString shown;
    runDialog([&] { m_window->optionsAction()->trigger(); },
              [&](QDialog* d) {
                  auto* dlg = qobject_cast<KvSetDlg*>(d);
                  QVERIFY(dlg);
                  shown = dlg->savePanel()->previewText();
              },
              false);
    // The first name has been used, so number 2 is next. 0002.jpg exists already, and the name
    // gets the suffix (1) rather than moving on to 0003.
    QCOMPARE(shown, save.image.folder + "/0002(1).jpg");
    // Equal names also show that the preview did not use one up: had it moved the counter, the
    // real save would get a later name.
    QCOMPARE(m_window->makeSaveFileName(SaveSettings::Image), shown);
}

// A settings file with an absurd calibration count (and other values no
// control offers) starts with what it holds, says once what was ignored,
// and is written back sound.
void TestMainOptions::damagedSettingsStartBounded()
{
    // The window writes its settings when it closes, so it has to go before the damaged values are
    // put in the store, or it would write over them.
    kvtest::closeModalsDuring([this] { m_window->close(); });
    delete m_window;
    m_window = nullptr;
    QSettings store = kvtest::programSettings();
    store.clear();
    // The layout QSettings uses for arrays: entries numbered from 1 and a separate size. Just two
    // entries exist, whatever the size claims.
    store.setValue("Calibration/1/Magnification", "4X");
    store.setValue("Calibration/1/Resolution", 1e6);
    store.setValue("Calibration/1/Unit", 2);
    store.setValue("Calibration/2/Magnification", "10X");
    store.setValue("Calibration/2/Resolution", 2.5e6);
    store.setValue("Calibration/2/Unit", 2);
    store.setValue("Calibration/size", 30000000);
    // Above 99, the highest value the control takes.
    store.setValue("UserValue", 150);
    // Writes the values out before the new window reads them through its own settings object.
    store.sync();

    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
    QCOMPARE(m_window->settings().calibrations.size(), 2);
    QCOMPARE(m_window->measureBar()->magnifyCombo()->count(), 3); // "NA" and the two
    const QString said = m_window->statusBar()->currentMessage();
    // The message spells the key with a backslash, as QSettings does in an INI file, while the
    // code uses a slash.
    QVERIFY2(said.contains(QStringLiteral("Calibration\\size=30000000")) && said.contains(QStringLiteral("UserValue=150")),
             qPrintable(said));
    // 150 is brought down to the upper limit, not replaced by a default.
    QCOMPARE(m_window->triggerOptionDialog()->userValueBox()->value(), 99);

    kvtest::closeModalsDuring([this] { m_window->close(); });
    delete m_window;
    // Picks up what the closing window wrote through another settings object.
    store.sync();
    QCOMPARE(store.value("Calibration/size").toInt(), 2);
    QCOMPARE(store.value("UserValue").toInt(), 99);
    // A third start, now on the corrected store, which must have nothing left to report about the
    // calibrations.
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
    QVERIFY2(!m_window->statusBar()->currentMessage().contains(QStringLiteral("Calibration")),
             qPrintable(m_window->statusBar()->currentMessage()));
}

void TestMainOptions::histogramImageGoesToImagePagesOnly()
{
    // Its size differs from that of the page's image, so the size alone tells whether the picture
    // was exchanged.
    QImage replacement(320, 240, QImage::Format_RGB888);
    replacement.fill(Qt::red);
    // Without a page nothing happens.
    m_window->onHistImageChanged(replacement);

    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QString path = m_dir.path() + "/hist.png";
    QVERIFY(image.save(path));
    m_window->onShowImage(QFileInfo(path));
    KvView* page = m_window->currentPage();
    QVERIFY(page && page->viewType() == eImageView);
    m_window->onHistImageChanged(replacement);
    QCOMPARE(page->imageSize(), QSize(320, 240));
}

void TestMainOptions::closingFinishesRecordingAndTimeLapse()
{
    AppSettings& s = m_window->settings();
    SaveSettings save = s.saveSettings();
    save.video.folder = m_dir.path() + "/videos";
    save.video.fileType = eVideoMp4;
    save.image.folder = m_dir.path() + "/lapse";
    s.setSaveSettings(save);
    s.panelWidth = 333;
    QVERIFY(openColour());
    // A QPointer turns null when the camera object is destroyed, which is how the test later sees
    // that closing let go of it.
    QPointer<KvCamera> camera = m_window->ctrlPanel()->camera();
    // The dialog is accepted as it stands; a running time lapse is all that is needed.
    runDialog([&] { m_window->timeLapseAction()->trigger(); }, [](QDialog*) {}, true);
    QVERIFY(camera->isAutoCapture());
    camera->onRecordVideoClicked(true);
    // Recording does not have to start within the click, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(camera && camera->isRecording(), kvtest::kFrameWaitMs);
    // Copied now, because the camera is gone by the time the file is examined.
    const QString video = camera->videoPath();
    QVERIFY(!video.isEmpty());
    // Some frames into the file before the close.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(video).size() > 20000, kvtest::kFrameWaitMs);

    // A modified image page asks first; "No" lets the close go on.
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QString path = m_dir.path() + "/page.png";
    QVERIFY(image.save(path));
    m_window->onShowImage(QFileInfo(path));
    KvView* page = m_window->currentPage();
    KvShape* line = KvMeasureManager::createShape(eShapeArbLine);
    line->setControlPoints({ { 10, 10 }, { 90, 50 } });
    // Pushing a command runs it at once, so the line is inserted; going through the undo stack is
    // also what leaves the page with a change to ask about.
    page->measureManager()->undoStack()->push(new AddShapeCommand(page->measureManager(), line));
    QVERIFY(page->isModified());

    const QStringList prompts = kvtest::answerModalsDuring([&] { m_window->close(); }, textById("ids_no"));
    // The one question is about the modified page; the recording and the time lapse end without
    // asking.
    QCOMPARE(prompts.size(), 1);
    QVERIFY(!m_window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!camera, kvtest::kFrameWaitMs);
    // The recording was finished: the file plays to its end.
    QProcess probe;
    // Counting frames makes ffprobe decode the whole stream, and the output options cut the answer
    // down to the bare number. An MP4 whose index was never written could not be opened, so the
    // exit code tells whether the recording was finished properly.
    probe.start("ffprobe", { "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_frames", "-of", "csv=p=0", video });
    QVERIFY(probe.waitForFinished(kvtest::kWaitMs));
    QCOMPARE(probe.exitCode(), 0);
    QVERIFY(QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt() > 0);
    QSettings store = kvtest::programSettings();
    // The width set at the start must be in the store, even though the close also had a recording,
    // a time lapse and a question to deal with.
    QCOMPARE(store.value("PanelWidth").toInt(), 333);
}

QTEST_MAIN(TestMainOptions)
#include "tst_mainoptions.moc"
