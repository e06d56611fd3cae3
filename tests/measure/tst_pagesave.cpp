// Saving a page: its own calibration and zoom whichever page is current, a
// measurement block too large for the format, writes that fail part way,
// and the save dialog's types and the suffix the chosen one gives a name.
#include <QtTest>
#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QScopedPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <csignal>
#include <sys/resource.h>

#include "base/texttable.h"
#include "measure/addshapecommand.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "measure/kvviewprompt.h"
#include "measure/lengthunit.h"
#include "support_measurehost.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/kvtestwait.h"

namespace {
// Pixels that compress badly, so that every format writes a large file.
QImage noiseImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    // A fixed start value gives the same pixels on every run. The unsigned product wraps round by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // few steps.
    quint32 v = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        // RGB888 has three bytes a pixel, so a width of 160 fills 480 bytes; any padding at the
        // end of a row is left alone.
        for (int x = 0; x < 3 * w; ++x) {
            v = v * 1664525u + 1013904223u;
            row[x] = uchar(v >> 24);
        }
    }
    return img;
}

// n free lines added through the page's undo stack, as the mouse adds them.
void addLines(KvMeasureManager* m, int n)
{
    for (int i = 0; i < n; ++i) {
        KvShape* s = KvMeasureManager::createShape(5);
        const double y = 5 + (i * 3) % 110;
        s->setControlPoints({ QPointF(10, y), QPointF(150, y) });
        // Pushing runs the command's redo at once, and each line becomes one undo step, which the
        // tests count later.
        m->undoStack()->push(new AddShapeCommand(m, s));
    }
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as empty. The old files compared here hold an image, so a
    // vanished one still shows up as a difference.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests that save build their own host and page, write into the shared temporary folder and
// check what is on disk afterwards. Prompts go to a recording function in place of a message box,
// so no test waits for a user. The folder lives as long as the test object, so files of one row
// are still there for the next.
class TestPageSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installEnglishTexts();
        // A failure here keeps all the tests from running, as they have nowhere to write.
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Runs before each data row, so the list holds the messages of the current row alone.
        m_asked.clear();
        // Notes the text and answers 0x80 at once; the tests compare the noted text afterwards.
        KvViewPrompt::setAsker([this](QWidget*, const QString& text, int, int) {
            m_asked << text;
            return 0x80;
        });
        // The bounds are static, shared by all shapes, so they are set afresh whatever an earlier
        // test left.
        KvShape::setImageBounds(QSizeF(640, 480));
    }
    void cleanup()
    {
        // Runs after failed tests too. The name asker captures a test's locals by reference and
        // must not be called once that test has returned.
        KvViewPrompt::setAsker({});
        KvViewPrompt::setSaveNameAsker({});
    }

    void pageKeepsItsOwnCalibration_data();
    void pageKeepsItsOwnCalibration();
    void blockPastTheFormatsLimit_data();
    void blockPastTheFormatsLimit();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveDialogNamesTypesAndShowsOfferedFiles();
    void saveDialogGivesTheChosenTypesSuffix_data();
    void saveDialogGivesTheChosenTypesSuffix();

private:
    QTemporaryDir m_dir;
    QStringList m_asked;
};

void TestPageSave::pageKeepsItsOwnCalibration_data()
{
    QTest::addColumn<bool>("withLayer");
    QTest::newRow("layer") << true;
    QTest::newRow("burn") << false;
}

// Page B (calibrated, zoom 1) is saved while the window shows page A
// (uncalibrated, zoom 4): the file is the one B gives when it is current.
void TestPageSave::pageKeepsItsOwnCalibration()
{
    QFETCH(bool, withLayer);
    TestMeasureHost host;
    host.unit = eUnitMicrometre;
    const QImage white = [] {
        QImage img(200, 120, QImage::Format_RGB888);
        img.fill(Qt::white);
        return img;
    }();
    // Both calls build the same page from scratch: same image, own resolution, one line. Only the
    // host's values differ between them, so any difference in the files comes from there. An empty
    // path reports a failed save.
    const auto save = [&](const QString& name) {
        KvImageView page(false);
        page.resetImage(white.width(), white.height());
        page.setImage(white);
        page.measureManager()->setResolution(2.5e6);
        addLines(page.measureManager(), 1);
        const QString path = m_dir.filePath(name);
        return page.saveImage(path, withLayer) ? path : QString();
    };

    // B current: its own values are the host's.
    host.resolution = 2.5e6;
    host.scale = 1.0;
    const QString current = save(QStringLiteral("current.png"));
    QVERIFY(!current.isEmpty());
    // A current.
    host.resolution = 0.0;
    host.scale = 4.0;
    const QString background = save(QStringLiteral("background.png"));
    QVERIFY(!background.isEmpty());

    if (withLayer) {
        // Starts at 0, so the comparison holds only if the file really supplied the resolution.
        double res = 0;
        const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(background, &res);
        QCOMPARE(res, 2.5e6);
        QCOMPARE(back.size(), 1);
        qDeleteAll(back);
    }
    // A loaded file may come in another pixel format, and images of different formats do not
    // compare equal.
    const QImage a = QImage(current).convertToFormat(QImage::Format_RGB888);
    const QImage b = QImage(background).convertToFormat(QImage::Format_RGB888);
    if (!withLayer)
        QVERIFY(a != white); // the line and its label are drawn in
    QCOMPARE(b, a);
}

void TestPageSave::blockPastTheFormatsLimit_data()
{
    QTest::addColumn<QString>("suffix");
    // Picks the half of the test that applies: true expects a complete save, false a refusal that
    // changes nothing.
    QTest::addColumn<bool>("holds");
    QTest::newRow("png") << QStringLiteral("png") << false;
    QTest::newRow("jpeg") << QStringLiteral("jpg") << false;
    QTest::newRow("tiff") << QStringLiteral("tif") << true;
}

void TestPageSave::blockPastTheFormatsLimit()
{
    QFETCH(QString, suffix);
    QFETCH(bool, holds);
    TestMeasureHost host;
    const int lines = 400;
    KvImageView page(false);
    page.resetImage(160, 120);
    page.setImage(noiseImage(160, 120));
    KvMeasureManager* m = page.measureManager();
    m->setResolution(2e6);
    addLines(m, lines);
    // Makes sure the case is reached: 400 lines pass 65536 bytes only at about 164 bytes a line.
    // Should the block get more compact, the test stops here instead of testing a block that fits.
    QVERIFY(KvMeasureIo::blockSize(m->shapes()) > 65536);
    QVERIFY(page.isModified());
    QUndoStack* stack = page.canvas()->undoStack();
    const int steps = stack->count();

    // An older file of that name, which a failed save must leave alone.
    const QString path = m_dir.filePath(QStringLiteral("many.") + suffix);
    QImage old(16, 16, QImage::Format_RGB888);
    old.fill(Qt::blue);
    QVERIFY(old.save(path));
    const QByteArray oldBytes = fileBytes(path);

    // Stands in for the dialog and answers with the path of the older file.
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    const QString name = page.saveTo(false, true);
    if (holds) {
        QCOMPARE(name, QStringLiteral("many.") + suffix);
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
        QVERIFY(!page.isModified());
        double res = 0;
        // The test owns the shapes read back and deletes them below.
        const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &res);
        QCOMPARE(back.size(), lines);
        QCOMPARE(res, 2e6);
        qDeleteAll(back);
        return;
    }
    QVERIFY(name.isEmpty());
    QCOMPARE(m_asked.size(), 1);
    // The whole message is compared, with the path put in where the text has %s.
    QString expected = textById("ids_savemeasuretoolarge");
    expected.replace(QLatin1String("%s"), path);
    QCOMPARE(m_asked[0], expected);
    // A refused save must leave the page as it was: still modified, with its undo steps and all
    // its shapes, so that it can be saved again under another type.
    QVERIFY(page.isModified());
    QCOMPARE(stack->count(), steps);
    QVERIFY(stack->canUndo());
    QCOMPARE(m->shapeCount(), lines);
    QCOMPARE(fileBytes(path), oldBytes);
}

void TestPageSave::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("withLayer");
    // Three suffixes in two modes make six rows. newRow copies the tag, so the temporary string
    // behind qPrintable may go at the end of the statement.
    for (const char* s : { "png", "jpg", "tif" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1 layer").arg(QLatin1String(s)))) << QString::fromLatin1(s) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 burn").arg(QLatin1String(s)))) << QString::fromLatin1(s) << false;
    }
}

// The disk fills up part way through the new file.
void TestPageSave::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, suffix);
    QFETCH(bool, withLayer);
    TestMeasureHost host;
    KvImageView page(false);
    page.resetImage(400, 300);
    // The raw pixels take 400 x 300 x 3 = 360000 bytes, over five times the size limit set below,
    // and noise keeps the compressed files large as well.
    page.setImage(noiseImage(400, 300));
    page.measureManager()->setResolution(1e6);
    addLines(page.measureManager(), 3);

    // A folder for each row, such as full-png-1, so that the listing below can be compared with a
    // single name.
    const QString folder = m_dir.filePath(QStringLiteral("full-%1-%2").arg(suffix).arg(withLayer));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/page.") + suffix;
    QImage old(16, 16, QImage::Format_RGB888);
    old.fill(Qt::blue);
    QVERIFY(old.save(path));
    const QByteArray oldBytes = fileBytes(path);
    // The old file stays far below the limit, so it is the new one that runs into it.
    QVERIFY(oldBytes.size() < 16384);

    bool saved = true;
    {
        // The limit is held in its own block so that the checks and the second save come after its
        // object is gone. Without isSet() a limit that failed to take hold would look like a wrong
        // save result.
        kvtest::FileSizeLimit limit(65536);
        QVERIFY(limit.isSet());
        saved = page.saveImage(path, withLayer);
    }
    QVERIFY(!saved);
    QCOMPARE(fileBytes(path), oldBytes);
    // Hidden and system files are listed too, so a temporary file left behind by the failed save
    // would be found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{ QStringLiteral("page.") + suffix });
    // The message names the file and says why.
    const QString said = page.saveFailureText(path);
    QVERIFY2(said.contains(path), qPrintable(said));
    // A file size limit plays the full disk here, and EFBIG is the error for writing past it.
    // Asking strerror for the text keeps the check independent of the system's language.
    QVERIFY2(said.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(said));
    QVERIFY(page.isModified());
    QCOMPARE(page.measureManager()->shapeCount(), 3);
    QCOMPARE(page.canvas()->undoStack()->count(), 3);

    // With room again the same save goes through.
    QVERIFY(page.saveImage(path, withLayer));
    // 400 x 300 instead of 16 x 16 shows that the new picture has replaced the old one.
    QCOMPARE(QImage(path).size(), QSize(400, 300));
}

// Every entry of "Files of type" has a name once the details are hidden,
// and whichever is chosen the folder shows the files of every type offered.
void TestPageSave::saveDialogNamesTypesAndShowsOfferedFiles()
{
    const QString folder = m_dir.filePath(QStringLiteral("dialog"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList offered{ QStringLiteral("a.png"), QStringLiteral("b.jpg"), QStringLiteral("c.tif"),
                               QStringLiteral("d.fits") };
    // Empty files will do, as the dialog filters by name. e.txt is of no offered type and must not
    // be shown.
    for (const QString& name : offered + QStringList{ QStringLiteral("e.txt") }) {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QScopedPointer<QFileDialog> dialog(
        KvViewPrompt::createSaveDialog(nullptr, folder, KvView::saveFilter(), KvView::defaultSaveFilter()));
    // The type box and the list are child widgets of Qt's own dialog; a native one would not have
    // them to find.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->count(), 5);
    for (int i = 0; i < types->count(); ++i)
        QVERIFY2(!types->itemText(i).trimmed().isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(types->currentText(), QStringLiteral("JPEG"));

    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(list);
    const auto shown = [list] {
        QStringList names;
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r) {
            const QModelIndex i = list->model()->index(r, 0, root);
            // A file system model can keep files that its name filter rejects as disabled rows, so
            // those do not count as shown.
            if (i.flags() & Qt::ItemIsEnabled)
                names << i.data().toString();
        }
        names.sort();
        return names;
    };
    dialog->show();
    const QStringList filters = dialog->nameFilters();
    for (int i = 0; i + 1 < filters.size(); ++i) {
        dialog->selectNameFilter(filters[i]);
        // The model reads the folder in the background, so the list is polled until it matches or
        // the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), offered, kvtest::kWaitMs);
    }
}

void TestPageSave::saveDialogGivesTheChosenTypesSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type"); // index in "Files of type" chosen after typing; -1 keeps JPEG
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("chosen"); // the entry the answer comes with, by its name
    QTest::newRow("no suffix, JPEG as shown") << "edf_result" << -1 << "edf_result.jpg" << "JPEG";
    QTest::newRow("no suffix, PNG") << "edf_result" << 0 << "edf_result.png" << "PNG";
    QTest::newRow("no suffix, TIFF") << "edf_result" << 2 << "edf_result.tif" << "TIFF";
    QTest::newRow("no suffix, FITS") << "edf_result" << 3 << "edf_result.fits" << "FITS";
    // The entry for all types names no single suffix; the name gets .jpg while the entry handed
    // back stays the one chosen.
    QTest::newRow("no suffix, all files") << "edf_result" << 4 << "edf_result.jpg" << textById("ids_allsupported");
    // A typed suffix wins over the type shown, and the entry stays JPEG although the file is a
    // PNG.
    QTest::newRow("suffix kept") << "edf_result.png" << -1 << "edf_result.png" << "JPEG";
    // The dialog swaps a typed suffix for that of the type chosen after it.
    QTest::newRow("typed jpg, TIFF chosen") << "edf_result.jpg" << 2 << "edf_result.tif" << "TIFF";
    QTest::newRow("typed png, FITS chosen") << "edf_result.png" << 3 << "edf_result.fits" << "FITS";
}

// The interactive save dialog, typed into and its type chosen with the
// keyboard: the answer and the entry it comes with.
void TestPageSave::saveDialogGivesTheChosenTypesSuffix()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, answer);
    QFETCH(QString, chosen);
    const QString folder = m_dir.filePath(QStringLiteral("typed"));
    QVERIFY(QDir().mkpath(folder));

    // Also the mark that the dialog has been dealt with: while it is empty, the timer keeps
    // looking.
    QString shownType;
    // saveFileName does not return until the dialog closes, so the typing has to come from a timer
    // that fires while it is open.
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !shownType.isEmpty())
            return;
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !name) {
            // This text makes the JPEG comparison below fail with a readable reason, and reject()
            // closes the dialog so that the test does not hang.
            shownType = QStringLiteral("no type box or name");
            dialog->reject();
            return;
        }
        // Read before any key changes it, and checked after the dialog: a failing QCOMPARE in here
        // would leave only the lambda.
        shownType = types->currentText();
        // The name goes in before the type is chosen, since the rows with a swapped suffix depend
        // on that order.
        name->setText(typed);
        // As a user picks a type with the keyboard.
        while (type >= 0 && types->currentIndex() < type)
            QTest::keyClick(types, Qt::Key_Down);
        // From JPEG at index 1, type 3 takes two Down keys and type 0 one Up key; -1 passes both
        // loops by.
        while (type >= 0 && types->currentIndex() > type)
            QTest::keyClick(types, Qt::Key_Up);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    // Goes in as the entry to preselect and comes back as the one the user chose.
    QString entry = KvView::defaultSaveFilter();
    const QString got = KvViewPrompt::saveFileName(nullptr, folder, KvView::saveFilter(), entry);
    poll.stop();
    QCOMPARE(shownType, QStringLiteral("JPEG"));
    QCOMPARE(got, folder + QLatin1Char('/') + answer);
    // Compares only the name in front of the bracket, such as JPEG.
    QCOMPARE(entry.section(QLatin1Char('('), 0, 0).trimmed(), chosen);
    // The entry must also be one of the filter's own, character for character, not a form
    // shortened for display.
    QVERIFY2(KvView::saveFilter().split(QStringLiteral(";;")).contains(entry), qPrintable(entry));

    // The entry given back chooses that type when the dialog comes again.
    QScopedPointer<QFileDialog> again(
        KvViewPrompt::createSaveDialog(nullptr, folder, KvView::saveFilter(), entry));
    auto* types = again->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->currentText(), chosen);
}

QTEST_MAIN(TestPageSave)
#include "tst_pagesave.moc"
