// The main window's image commands: open with the stored measurements and
// resolution, save in layer and burn mode, trigger-sequence frames in their
// three show modes, and the About box.
#include <cmath>
#include <cstring>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtEndian>
#include <QtTest>

#include <exiv2/exiv2.hpp>

#include "base/edition.h"
#include "base/fitsreader.h"
#include "base/fitswriter.h"
#include "app/kvfileprompt.h"
#include "base/kvsavepanel.h"
#include "base/texthelpers.h"
#include "app/kvtabwidget.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "edf/kvedfview.h"
#include "measure/addshapecommand.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "measure/kvviewprompt.h"
#include "support_panels.h"
#include "tests/support/programsettings.h"
#include "tests/support/toolcheck.h"

namespace {
// An image whose every pixel tells where it is.
QImage patternImage(int w, int h, int seed = 0)
{
    // Seven and five are odd, so red runs through 256 values before it repeats along a row and
    // green does the same down a column. With seed 0, pixel (17, 33) is red 119, green 165, blue
    // 50. Two pixels have the same colour only if both their columns and their rows differ by
    // multiples of 256. The seed shifts all three channels, which tells two pictures of equal size
    // apart.
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed) & 255, (x + y + seed * 3) & 255));
    return img;
}

QImage plainImage(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB888);
    // A new QImage holds undefined bytes until it is filled, so the fill has to cover the picture
    // before anything reads it.
    img.fill(colour);
    return img;
}

// Adds a new image page holding image and two free lines.
KvImageView* pageWithLines(MainWindow& w, const QImage& image, double resolution)
{
    // Callers rely on this geometry: a horizontal line at y = 20 from x = 10 to 150, and a
    // vertical one at x = 30 from y = 40 to 110. The two never cross, and the image must be at
    // least 151 x 111 to hold both. The page is added with an empty title, so the window names it
    // itself; the tests below expect "1" for the first such page.
    KvImageView* page = w.createImageView(true);
    w.addView(page, QString(), image.width(), image.height(), resolution, true);
    page->setImage(image);
    // The shapes go straight into the manager instead of through its undo stack. The round-trip
    // test expects them back in this order, the horizontal line first.
    KvMeasureManager* m = page->measureManager();
    KvShape* a = KvMeasureManager::createShape(5);
    a->setControlPoints({ QPointF(10, 20), QPointF(150, 20) });
    m->insertShape(a, -1);
    KvShape* b = KvMeasureManager::createShape(5);
    b->setControlPoints({ QPointF(30, 40), QPointF(30, 110) });
    m->insertShape(b, -1);
    return page;
}

// Replaces the whole Exif data of an existing image file with one maker note holding the given
// bytes. The file must already be a picture Exiv2 recognises, because the library opens it and
// rewrites its metadata in place. Exiv2 reports failures by throwing, and nothing is caught here,
// so the exception would reach the test.
void writeMakerNote(const QString& path, const QByteArray& value)
{
    Exiv2::ExifData exif;
    // The undefined type carries the bytes as they are, so the byte order passed to read has no
    // effect and damaged blocks reach the file unaltered.
    Exiv2::DataValue data(Exiv2::undefined);
    data.read(reinterpret_cast<const Exiv2::byte*>(value.constData()), long(value.size()), Exiv2::littleEndian);
    exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &data);
    // Exiv2 returns an auto_ptr or a unique_ptr depending on its version. Releasing it into a
    // unique_ptr compiles with both.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
    image->setExifData(exif);
    image->writeMetadata();
}

struct SeenBox
{
    QString title;
    QString text;
};

// Runs action and closes every modal box it opens, recording title and text.
QList<SeenBox> boxesDuring(const std::function<void()>& action)
{
    QList<SeenBox> seen;
    // The action blocks inside the modal box's own event loop, so the box has to be read and
    // closed from a handler that runs meanwhile. Nothing after the action could do it.
    kvtest::handleModalsDuring(action, [&](QDialog* dlg) {
        SeenBox box{ dlg->windowTitle(), QString() };
        // The texts of all labels are joined without a separator. A message box's icon label has
        // no text and adds nothing, so the result can be compared with the message itself.
        for (QLabel* l : dlg->findChildren<QLabel*>())
            box.text += l->text();
        seen << box;
        dlg->reject();
    });
    return seen;
}
} // namespace

// Runs the commands on a real main window while the message, save-name and open-name prompts are
// answered by functions each test installs. Those functions are static hooks shared by the whole
// process, so init and cleanup set and remove them around every test and every data row. Save,
// open and close actions run to their end inside the call, so results are checked on the next
// line; only failures of trigger frames are reported later and have to be waited for. Files pass
// from one window to another through one temporary folder.
class TestImageCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kvtest::setUpProgram();
        // A failure here makes Qt Test skip all the test functions, since none of them could write
        // its files.
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Settings stored by one test, such as a work folder or a trigger mode, must not decide
        // how the next window starts.
        kvtest::programSettings().clear();
        m_asked.clear();
        // By default each message is recorded and answered with 0x80. A test that expects no
        // message checks that the list is empty; without an asker a real box would open and block
        // the run.
        KvViewPrompt::setAsker([this](QWidget*, const QString& text, int, int) {
            m_asked << text;
            return 0x80;
        });
    }
    void cleanup()
    {
        // The functions installed by the tests refer to local variables of those tests. Cleanup
        // runs after failed tests too, so none of them is left to be called once its variables are
        // gone.
        KvViewPrompt::setAsker({});
        KvViewPrompt::setSaveNameAsker({});
        KvFilePrompt::setOpenNameAsker({});
    }

    void layerSaveAndOpenKeepShapesAndResolution_data();
    void layerSaveAndOpenKeepShapesAndResolution();
    void burnModeDrawsShapesIntoThePixels();
    void failedSaveKeepsThePage();
    void backgroundPageSavedWithItsOwnCalibration_data();
    void backgroundPageSavedWithItsOwnCalibration();
    void backgroundUndoLeavesTheCurrentPageAlone();
    void savedProcessPageFollowsItsChanges_data();
    void savedProcessPageFollowsItsChanges();
    void nameWithoutSuffixTakesTheChosenType_data();
    void nameWithoutSuffixTakesTheChosenType();
    void typedNameSavedAsTheDialogsType();
    void completedNameAsksBeforeReplacing_data();
    void completedNameAsksBeforeReplacing();
    void oversizedImagesAreRefused_data();
    void oversizedImagesAreRefused();
    void damagedFilesOpenWithoutCrashing_data();
    void damagedFilesOpenWithoutCrashing();
    void refusedBlockValuesAreSaid_data();
    void refusedBlockValuesAreSaid();
    void manyShapesOpenInOneTablePass();
    void openDialogCancelAndOpenTitle();
    void sameNameFromTwoFoldersOpensTwoPages();
    void fitsFilesOpen();
    void triggerShowModeLivePage();
    void triggerShowModeNewPages();
    void triggerShowModeFiles();
    void triggerSaveFailureIsToldOnce_data();
    void triggerSaveFailureIsToldOnce();
    void triggerShowModeFitsWriteFailure();
    void aboutShowsEditionConstants();

private:
    // A 640 x 480 JPEG named after the prefix and the current data row,
    // holding the maker note; empty when it cannot be written.
    QString jpegWithMakerNote(const char* prefix, const QByteArray& note);

    // One folder serves all tests and is deleted with the test object. Tests therefore need file
    // names of their own: a leftover of the same name could satisfy an exists check or bring up a
    // replace question.
    QTemporaryDir m_dir;
    // Texts of the messages shown since init, in the order they came. Askers installed by single
    // tests add only what they did not expect, so an entry there usually means a failure.
    QStringList m_asked;
};

QString TestImageCommands::jpegWithMakerNote(const char* prefix, const QByteArray& note)
{
    // The data row's name becomes part of the file name with spaces turned into underscores:
    // prefix "damaged" and row "cut in the header" give "damaged-cut_in_the_header.jpg". Callers
    // must be data-driven, as there is no current tag otherwise.
    const QString path = m_dir.filePath(QStringLiteral("%1-%2.jpg")
                                            .arg(QLatin1String(prefix), QLatin1String(QTest::currentDataTag()))
                                            .replace(' ', '_'));
    if (!patternImage(640, 480).save(path))
        return QString();
    // The order matters: the picture has to be on disk before its metadata can be opened and
    // rewritten.
    writeMakerNote(path, note);
    return path;
}

void TestImageCommands::layerSaveAndOpenKeepShapesAndResolution_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
    QTest::newRow("tiff") << QStringLiteral("tif");
}

void TestImageCommands::layerSaveAndOpenKeepShapesAndResolution()
{
    QFETCH(QString, suffix);
    const QString folder = m_dir.filePath(QStringLiteral("layer-") + suffix);
    // Each row saves in a folder of its own below the temporary one. That lets the test tell the
    // folder offered by the open dialog from the folder the work directory moves to afterwards.
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/saved.") + suffix;

    {
        // This window lives only in the inner block. It is destroyed before the second one opens
        // the file, so whatever the second window shows has come from the file and not from a page
        // still in memory.
        MainWindow w;
        w.settings().measureWithLayer = true;
        const QImage image = patternImage(160, 120);
        KvImageView* page = pageWithLines(w, image, 2.5e6);
        QVERIFY(w.saveAction()->isEnabled());
        QString askedFolder;
        KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString& f, const QString&, const QString&) {
            askedFolder = f;
            return path;
        });
        w.saveAction()->trigger();
        QVERIFY(QFileInfo::exists(path));
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
        // The tab now carries the file's name, the save is done.
        QCOMPARE(w.tabWidget()->pageTitle(w.tabWidget()->currentIndex()), QStringLiteral("saved.") + suffix);
        QVERIFY(!w.saveAction()->isEnabled());
        QVERIFY(!page->isModified());
        QCOMPARE(page->measureManager()->shapeCount(), 2); // layer mode keeps the page's shapes
        // Saving moves the work folder to where the file went.
        QCOMPARE(w.workDir(), folder);
    }

    // A fresh window opens the file through the open action.
    MainWindow w;
    QString offered;
    QString filter;
    KvFilePrompt::setOpenNameAsker([&](QWidget*, const QString&, const QString& f, const QString& flt) {
        offered = f;
        filter = flt;
        return path;
    });
    // Set after the window exists and before the action runs, so the dialog has to take its
    // starting folder from the settings at the time it opens.
    w.settings().defaultWorkDir = m_dir.path();
    w.openAction()->trigger();
    QCOMPARE(offered, m_dir.path());
    QVERIFY(filter.contains(QStringLiteral("*.tiff")) && filter.contains(QStringLiteral("*.jpeg")));
    QCOMPARE(w.tabWidget()->count(), 1);
    QCOMPARE(w.tabWidget()->pageTitle(0), QStringLiteral("saved.") + suffix);
    auto* page = qobject_cast<KvImageView*>(w.currentPage());
    QVERIFY(page);
    QCOMPARE(page->filePath, path);
    QCOMPARE(page->imageSize(), QSize(160, 120));
    KvMeasureManager* m = page->measureManager();
    // The calibration is checked twice, on the page's manager and on the window, because the
    // window keeps showing a value of its own for the current page.
    QCOMPARE(m->resolution(), 2.5e6);
    QCOMPARE(w.currentResolution(), 2.5e6);
    QCOMPARE(m->shapeCount(), 2);
    QCOMPARE(m->shapeAt(0)->points().first(), QPointF(10, 20));
    QCOMPARE(m->shapeAt(0)->points().last(), QPointF(150, 20));
    QCOMPARE(m->shapeAt(1)->points().last(), QPointF(30, 110));
    // Opened as stored: nothing to save, and the pixels are the file's.
    QVERIFY(!page->isModified());
    QVERIFY(!w.saveAction()->isEnabled());
    // JPEG is lossy, so a single pixel may come back slightly changed. PNG and TIFF must return
    // pixel (17, 33) exactly as red 119, green 165, blue 50.
    if (suffix != QLatin1String("jpg"))
        QCOMPARE(page->image().pixel(17, 33), patternImage(160, 120).pixel(17, 33));
    QCOMPARE(w.workDir(), folder);
}

void TestImageCommands::burnModeDrawsShapesIntoThePixels()
{
    const QString path = m_dir.filePath(QStringLiteral("burned.png"));
    MainWindow w;
    w.settings().measureWithLayer = false;
    const QRgb white = qRgb(255, 255, 255);
    // On a plain white picture any pixel that is not white was drawn by the burning, so no colour
    // or pen width has to be known here.
    KvImageView* page = pageWithLines(w, plainImage(160, 120, white), 1e6);
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    w.saveAction()->trigger();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));

    // The shapes are in the pixels now, and no longer on the page.
    QCOMPARE(page->measureManager()->shapeCount(), 0);
    // Converted to one fixed format, so that reading pixels does not depend on the format the PNG
    // reader chose.
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(back.size(), QSize(160, 120));
    // The samples stay inside the line, from 20 to 140 on a line that runs from 10 to 150, so the
    // way its ends are drawn does not matter. The loop below does the same for the vertical line.
    for (int x = 20; x <= 140; x += 20)
        QVERIFY2(back.pixel(x, 20) != white, qPrintable(QString::number(x)));
    for (int y = 50; y <= 100; y += 10)
        QVERIFY2(back.pixel(30, y) != white, qPrintable(QString::number(y)));
    // The point (100, 80) lies well away from both lines and shows that the rest of the picture
    // was left alone.
    QCOMPARE(back.pixel(100, 80), white);
    // The page's own image has to match the file; otherwise the lines would vanish from the screen
    // when the shapes are taken off the page.
    QCOMPARE(page->image().pixel(80, 20), back.pixel(80, 20));

    // The file holds no shapes to bring back.
    MainWindow::instance->onShowImage(QFileInfo(m_dir.filePath(QStringLiteral("burned.png"))));
    QCOMPARE(w.tabWidget()->count(), 1); // same title: only switched to
    // Opening the saved file itself only switches to its page and reads nothing. A copy under
    // another name makes the window really load it.
    QFile::copy(path, m_dir.filePath(QStringLiteral("burned-copy.png")));
    w.onShowImage(QFileInfo(m_dir.filePath(QStringLiteral("burned-copy.png"))));
    QCOMPARE(w.tabWidget()->count(), 2);
    QCOMPARE(w.currentPage()->measureManager()->shapeCount(), 0);
    QCOMPARE(w.currentPage()->image().pixel(80, 20), back.pixel(80, 20));
}

void TestImageCommands::failedSaveKeepsThePage()
{
    // The failure is shown and the page keeps its shapes, title and state.
    const QString path = m_dir.filePath(QStringLiteral("noblock.png"));
    MainWindow w;
    w.settings().measureWithLayer = true;
    KvImageView* page = pageWithLines(w, patternImage(64, 64), 0.0);
    const int index = w.tabWidget()->currentIndex();
    const QString title = w.tabWidget()->pageTitle(index);
    // A directory of that name: the image library cannot write it.
    QVERIFY(QDir().mkpath(path));
    // The save name is the directory made above. It exists and looks like a PNG name, so the
    // failure comes from writing and not from the choice of name.
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    w.saveAction()->trigger();
    // One message, naming the path, is all the user gets. The checks after it make sure a second
    // attempt is possible: the page is still modified, the action is enabled, and the title and
    // both shapes are kept.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked[0].contains(path));
    QVERIFY(page->isModified());
    QVERIFY(w.saveAction()->isEnabled());
    QCOMPARE(w.tabWidget()->pageTitle(index), title);
    QCOMPARE(page->measureManager()->shapeCount(), 2);
}

void TestImageCommands::backgroundPageSavedWithItsOwnCalibration_data()
{
    QTest::addColumn<bool>("wholeWindow");
    QTest::newRow("close others") << false;
    QTest::newRow("close window") << true;
}

// Page B is saved on its way out, though page A, with another calibration,
// was the current page when the closing began.
void TestImageCommands::backgroundPageSavedWithItsOwnCalibration()
{
    QFETCH(bool, wholeWindow);
    // The flag is formatted as a number, giving background-0.png and background-1.png, so the
    // second row cannot pass on the file the first one wrote.
    const QString path = m_dir.filePath(QStringLiteral("background-%1.png").arg(wholeWindow));
    const QString question = textWithPath("IDD_PROMTSAVE.page", QStringLiteral("1")); // page B's title
    // Only the question about page B is answered with yes. Any other message gets 0x80 and is
    // recorded as well, so the exact list compared below would show it.
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int, int) {
        m_asked << text;
        return text == question ? 0x02 : 0x80; // yes, save it
    });
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return path; });

    MainWindow w;
    w.settings().measureWithLayer = true;
    KvImageView* a = w.createImageView(false);
    w.addView(a, QStringLiteral("a.png"), 64, 48, 1e6, true);
    a->setImage(patternImage(64, 48));
    pageWithLines(w, patternImage(160, 120), 2.5e6);
    // Page B was added last, so page A has to be made current explicitly. The two calibrations,
    // 1e6 and 2.5e6, then show whose value ends up in B's file.
    w.tabWidget()->setCurrentIndex(w.tabWidget()->indexOf(a));
    QCOMPARE(w.currentPage(), a);
    QCOMPARE(w.currentResolution(), 1e6);

    if (wholeWindow)
        w.close();
    else
        w.tabWidget()->onCloseOtherAct();
    // The list holds B's question once and nothing else: page A is unchanged and must not be asked
    // about.
    QCOMPARE(m_asked, QStringList{ question });
    QVERIFY(QFileInfo::exists(path));
    // The file is read with the measurement reader directly, since the window may already be
    // closed. The caller owns the returned shapes and deletes them at the end.
    double resolution = 0;
    const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &resolution);
    QCOMPARE(resolution, 2.5e6);
    QCOMPARE(back.size(), 2);
    qDeleteAll(back);
}

// A page that is not shown changes its undo stack: the current page's save
// action and mark stay as they are, the other page's tab shows its own.
void TestImageCommands::backgroundUndoLeavesTheCurrentPageAlone()
{
    MainWindow w;
    KvImageView* a = w.createImageView(false);
    w.addView(a, QStringLiteral("a.png"), 64, 48, 0.0, true);
    a->setImage(patternImage(64, 48));
    KvImageView* b = w.createImageView(false);
    w.addView(b, QStringLiteral("b.png"), 64, 48, 0.0, true);
    b->setImage(patternImage(64, 48));
    KvTabWidget* tabs = w.tabWidget();
    // The indices are taken once and stay valid because this test neither moves nor closes a tab.
    const int ia = tabs->indexOf(a), ib = tabs->indexOf(b);

    // A current and changed.
    tabs->setCurrentIndex(ia);
    KvMeasureManager* ma = a->measureManager();
    KvShape* line = KvMeasureManager::createShape(5);
    line->setControlPoints({ QPointF(1, 1), QPointF(30, 30) });
    // Pushing a command runs its redo at once, so the shape is on the page when push returns and
    // the stack has left its clean state.
    ma->undoStack()->push(new AddShapeCommand(ma, line));
    QVERIFY(w.saveAction()->isEnabled());
    QVERIFY(tabs->isPageMarked(ia));

    // B changes and goes back to its saved state in the background.
    KvMeasureManager* mb = b->measureManager();
    KvShape* other = KvMeasureManager::createShape(5);
    other->setControlPoints({ QPointF(2, 2), QPointF(40, 10) });
    // The same change on the page in the background. Only its own tab mark may react; the window's
    // save action belongs to page A at this moment.
    mb->undoStack()->push(new AddShapeCommand(mb, other));
    QVERIFY(tabs->isPageMarked(ib));
    // Undoing the only command brings the stack back to its clean position, which counts as
    // unmodified.
    mb->undoStack()->undo();
    QVERIFY(!tabs->isPageMarked(ib));
    QVERIFY(w.saveAction()->isEnabled());
    QVERIFY(tabs->isPageMarked(ia));

    // A saved and B changed again: A's save stays off.
    ma->undoStack()->clear();
    // Clearing left A's stack empty and clean, the state a save would give it. The window must
    // follow, because A is the current page.
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!tabs->isPageMarked(ia));
    // Clearing A's stack did not touch B's, so the undone command can still be redone there.
    mb->undoStack()->redo();
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!tabs->isPageMarked(ia));
    QVERIFY(tabs->isPageMarked(ib));
}

void TestImageCommands::savedProcessPageFollowsItsChanges_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("fits") << QStringLiteral("fits");
}

// A processing result saved once, then measured, then saved again.
void TestImageCommands::savedProcessPageFollowsItsChanges()
{
    QFETCH(QString, suffix);
    const QString path = m_dir.filePath(QStringLiteral("result.") + suffix);
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    // A FITS name is kept when the save dialog asks about its type.
    const QString typeQuestion = textById("IDD_SFT.com");
    // The question about the file type is answered but not recorded, so the checks for an empty
    // list hold for the FITS row as well.
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int, int) {
        if (text.startsWith(typeQuestion))
            return 0x10;
        m_asked << text;
        return 0x80;
    });
    MainWindow w;
    w.settings().measureWithLayer = true;
    auto* page = new KvEdfView(w.tabWidget(), ePosBottomLeft);
    w.addView(page, textById("ids_edf"), 99, 61, 0.0, true);
    // The result is delivered as during processing: the page is set running, given the picture,
    // then set to not running. The page counts as modified from then on, before any shape is
    // drawn.
    page->setRunning(true);
    // A width of 99 is deliberately awkward: 99 pixels of three bytes make 297, and QImage pads
    // each row to 300. Only the pointer, width and height are handed over, so the rows arrive with
    // that padding.
    const QImage result = patternImage(99, 61);
    page->showEdfImage(result.constBits(), result.width(), result.height());
    page->setRunning(false);
    KvTabWidget* tabs = w.tabWidget();
    const int index = tabs->indexOf(page);
    QVERIFY(page->isModified());

    KvMeasureManager* m = page->measureManager();
    KvShape* first = KvMeasureManager::createShape(5);
    first->setControlPoints({ QPointF(1, 1), QPointF(30, 30) });
    m->undoStack()->push(new AddShapeCommand(m, first));
    QVERIFY(w.saveAction()->isEnabled());
    w.saveAction()->trigger();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QVERIFY(QFileInfo::exists(path));
    // The result picture and the shape are both in the file now, so page, action and tab mark must
    // all go back to unmodified together. One of them alone would leave a page that looks saved
    // and asks on closing, or the reverse.
    QVERIFY(!page->isModified());
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!tabs->isPageMarked(index));

    // Measured after the save: modified again, and it can be saved.
    KvShape* line = KvMeasureManager::createShape(5);
    line->setControlPoints({ QPointF(3, 3), QPointF(50, 20) });
    m->undoStack()->push(new AddShapeCommand(m, line));
    QVERIFY(page->isModified());
    QVERIFY(w.saveAction()->isEnabled());
    QVERIFY(tabs->isPageMarked(index));
    // The second save meets a file that already exists under the same path. The check after
    // closing covers this save too: no message may have been recorded by then.
    w.saveAction()->trigger();
    QVERIFY(!page->isModified());
    QVERIFY(!w.saveAction()->isEnabled());
    QVERIFY(!tabs->isPageMarked(index));

    // Closing asks nothing.
    tabs->closeWidgetAt(tabs->indexOf(page));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(tabs->count(), 0);
}

namespace {
// A finished EDF result of 99 x 61 pixels at 2,500,000 pixels per metre,
// with one line measured on it.
KvEdfView* measuredEdfPage(MainWindow& w)
{
    // The size of 99 x 61 and the single line are what savedFileProblem and its callers expect, so
    // a change here must be made there as well.
    auto* page = new KvEdfView(w.tabWidget(), ePosBottomLeft);
    w.addView(page, textById("ids_edf"), 99, 61, 2.5e6, true);
    page->setRunning(true);
    const QImage result = patternImage(99, 61);
    page->showEdfImage(result.constBits(), result.width(), result.height());
    page->setRunning(false);
    KvMeasureManager* m = page->measureManager();
    KvShape* line = KvMeasureManager::createShape(5);
    line->setControlPoints({ QPointF(3, 3), QPointF(50, 20) });
    // The line goes through the undo stack, as a user's measurement would, so the page is modified
    // and the save action becomes available.
    m->undoStack()->push(new AddShapeCommand(m, line));
    return page;
}

// What is wrong with a file a page saved as format (a reader format, or
// "fits"), holding shapes measured shapes and resolution; empty when it is
// sound.
QString savedFileProblem(const QString& path, const QByteArray& format, int shapes, double resolution)
{
    // For FITS only the picture size and the verdict of fitsverify count; the shapes and
    // resolution passed in are ignored.
    if (format == "fits") {
        QString why;
        if (FitsReader::read(path, &why).size() != QSize(99, 61))
            return QStringLiteral("not a FITS image: ") + why;
        return kvtest::toolProblem(QStringLiteral("fitsverify"), { QStringLiteral("-q"), path });
    }
    // The reader looks at the contents as well as the suffix, so a JPEG written under the name of
    // a PNG is reported here.
    QImageReader reader(path);
    if (reader.format() != format)
        return QStringLiteral("written as \"%1\"").arg(QString::fromLatin1(reader.format()));
    if (reader.read().size() != QSize(99, 61))
        return QStringLiteral("unreadable: ") + reader.errorString();
    if (!isImageSuffix(path))
        return QString(); // no measurement block in such a file
    double stored = 0;
    // The shapes are deleted before the comparison, so that the early return below leaks nothing.
    const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &stored);
    const int count = back.size();
    qDeleteAll(back);
    // The resolution is compared exactly. 2.5e6 has an exact binary form, so a value stored as a
    // double comes back equal.
    if (count != shapes || stored != resolution)
        return QStringLiteral("block holds %1 shapes at %2").arg(count).arg(stored);
    // The block was just read by the program's own reader. Listing the file with the exiv2 tool is
    // a second opinion: the Exif data must be well formed for others and hold the maker note under
    // its usual key.
    QString listing;
    const QString problem = kvtest::toolProblem(QStringLiteral("exiv2"), { QStringLiteral("-pa"), path }, &listing);
    if (!problem.isEmpty())
        return problem;
    return listing.contains(QLatin1String(KvMeasureIo::kTagKey)) ? QString() : QStringLiteral("no maker note");
}
} // namespace

void TestImageCommands::nameWithoutSuffixTakesTheChosenType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type"); // the name of the entry chosen in "Files of type"
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("typeQuestion"); // the measurements cannot be kept in the file
    // The entry's name is a translated text, so it is looked up instead of spelled out.
    const QString all = textById("ids_allsupported");
    QTest::newRow("no suffix, PNG") << "edf_result" << "PNG" << "edf_result.png" << QByteArray("png") << false;
    QTest::newRow("no suffix, JPEG") << "edf_result" << "JPEG" << "edf_result.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("no suffix, TIFF") << "edf_result" << "TIFF" << "edf_result.tif" << QByteArray("tiff") << false;
    QTest::newRow("no suffix, FITS") << "edf_result" << "FITS" << "edf_result.fits" << QByteArray("fits") << true;
    // The entry for all supported files names no single type, so the name is completed as JPEG.
    QTest::newRow("no suffix, all files") << "edf_result" << all << "edf_result.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("png kept, JPEG chosen") << "edf_result.png" << "JPEG" << "edf_result.png" << QByteArray("png")
                                           << false;
    QTest::newRow("upper-case kept") << "EDF_RESULT.JPG" << "TIFF" << "EDF_RESULT.JPG" << QByteArray("jpeg") << false;
    QTest::newRow("tiff kept, PNG chosen") << "edf_result.tiff" << "PNG" << "edf_result.tiff" << QByteArray("tiff")
                                           << false;
    QTest::newRow("bmp kept") << "edf_result.bmp" << "PNG" << "edf_result.bmp" << QByteArray("bmp") << true;
    // A dot alone does not make a suffix: "result" names no image type, so ".tif" is added after
    // it and nothing is cut off.
    QTest::newRow("unknown suffix") << "edf.result" << "TIFF" << "edf.result.tif" << QByteArray("tiff") << false;
    // Types the image library writes that the box does not offer: the name
    // as typed, after the question about the measurements.
    QTest::newRow("webp kept, PNG chosen") << "scan.webp" << "PNG" << "scan.webp" << QByteArray("webp") << true;
    QTest::newRow("ppm kept, JPEG chosen") << "scan.ppm" << "JPEG" << "scan.ppm" << QByteArray("ppm") << true;
    // The dot already typed is used, giving "edf_result.png" and not "edf_result..png".
    QTest::newRow("trailing dot") << "edf_result." << "PNG" << "edf_result.png" << QByteArray("png") << false;
}

// After EDF, Save: the name typed is saved as the type the dialog shows
// beside it unless it names an image type itself; the file is written and
// holds the measurements wherever its type can.
void TestImageCommands::nameWithoutSuffixTakesTheChosenType()
{
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, saved);
    QFETCH(QByteArray, format);
    QFETCH(bool, typeQuestion);
    const QString folder = m_dir.filePath(QStringLiteral("types-") + QString::fromLatin1(QTest::currentDataTag()))
                               .replace(' ', '_');
    // Every row gets an empty folder, so that the complete list of files in it can be compared
    // later.
    QVERIFY(QDir().mkpath(folder));

    QString initial;
    QStringList offered;
    // The last argument works both ways: it arrives holding the type the dialog would show first
    // and leaves holding the type the user picked. The asker notes the first value, then picks the
    // entry whose text before the bracket matches the row, as "PNG" does in an entry like "PNG
    // (*.png)".
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString& filter, QString& selected) {
        initial = selected;
        offered = filter.split(QStringLiteral(";;"));
        for (const QString& entry : offered) {
            if (entry.section(QLatin1Char('('), 0, 0).trimmed() == type)
                selected = entry;
        }
        // The name goes back exactly as typed, so any suffix on the saved file was added by the
        // program.
        return folder + QLatin1Char('/') + typed;
    });
    int typeQuestions = 0;
    const QString typeText = textById("IDD_SFT.com");
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int, int) {
        // Only the start of the text is compared, so whatever follows it in the message does not
        // matter here.
        if (text.startsWith(typeText)) {
            ++typeQuestions;
            return 0x10; // Continue
        }
        m_asked << text;
        return 0x80;
    });

    MainWindow w;
    w.settings().measureWithLayer = true;
    KvEdfView* page = measuredEdfPage(w);
    w.saveAction()->trigger();
    QCOMPARE(initial.section(QLatin1Char('('), 0, 0).trimmed(), QStringLiteral("JPEG"));
    // Four single types and the entry for all of them, which are the five names the data rows
    // choose from.
    QCOMPARE(offered.size(), 5);
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    // Counted instead of merely allowed: the question must come once where the measurements would
    // be lost, and not at all where the file can hold them.
    QCOMPARE(typeQuestions, typeQuestion ? 1 : 0);

    // The whole listing is compared. It would also show a second file under the unfinished name or
    // a temporary file left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ saved });
    const QString problem = savedFileProblem(folder + QLatin1Char('/') + saved, format, 1, 2.5e6);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The tab shows the completed name, not the one typed.
    QCOMPARE(w.tabWidget()->pageTitle(w.tabWidget()->indexOf(page)), saved);
    QVERIFY(!page->isModified());
    QCOMPARE(w.workDir(), folder);
}

// The save dialog itself, as the user meets it: the type box shows JPEG, a
// name typed without a suffix and Enter write that JPEG; saving again
// under the same typed name asks whether to replace that very file.
void TestImageCommands::typedNameSavedAsTheDialogsType()
{
    const QString folder = m_dir.filePath(QStringLiteral("dialog"));
    QVERIFY(QDir().mkpath(folder));
    const QString typeText = textById("IDD_SFT.com");
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int, int) {
        m_asked << text;
        return text.startsWith(typeText) ? 0x10 : 0x80;
    });

    QStringList shownTypes, replaceQuestions;
    // Remembers the dialog already filled in, since the timer fires many times while it is open.
    // The pointer becomes null when the dialog is deleted, so a second dialog that happens to get
    // the same address is still seen as new.
    QPointer<QFileDialog> answered;
    QTimer poll;
    poll.setInterval(5);
    // The save action blocks in the dialog's event loop, and the timer keeps firing inside that
    // loop. This is how the test can type while the call has not returned.
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The replace question opens on top of the file dialog and is then the active modal
        // widget, so it is looked for first.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            replaceQuestions << box->text();
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || dialog == answered)
            return;
        answered = dialog;
        // These are the object names Qt gives the parts of its own widget-based file dialog. A
        // platform dialog would not offer them.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        shownTypes << (types ? types->currentText() : QStringLiteral("no type box"));
        // Without the name field nothing could be typed. Rejecting the dialog lets the save action
        // return, and the checks below fail instead of the test hanging.
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(QStringLiteral("edf_result"));
        // Pressed from the event loop, so that this poll answers what the
        // dialog asks then.
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
    });

    MainWindow w;
    w.settings().measureWithLayer = true;
    w.settings().defaultWorkDir = folder;
    KvEdfView* page = measuredEdfPage(w);
    // The timer has to run before the action is triggered, because trigger does not return until
    // the dialog is closed.
    poll.start();
    w.saveAction()->trigger();
    QCOMPARE(shownTypes, QStringList{ QStringLiteral("JPEG") });
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    const QString path = folder + QStringLiteral("/edf_result.jpg");
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ QStringLiteral("edf_result.jpg") });
    QString problem = savedFileProblem(path, "jpeg", 1, 2.5e6);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The folder was empty at the first save, so there was nothing to ask about.
    QVERIFY(replaceQuestions.isEmpty());

    // Measured again and saved under the same name: the question names the
    // file that is there, and the answer replaces it.
    KvMeasureManager* m = page->measureManager();
    KvShape* line = KvMeasureManager::createShape(5);
    line->setControlPoints({ QPointF(5, 40), QPointF(90, 40) });
    m->undoStack()->push(new AddShapeCommand(m, line));
    w.saveAction()->trigger();
    poll.stop();
    // The saved page asks for a name again, so the second save brought up a second dialog.
    QCOMPARE(shownTypes.size(), 2);
    QCOMPARE(replaceQuestions.size(), 1);
    QVERIFY2(replaceQuestions[0].contains(QStringLiteral("edf_result.jpg")), qPrintable(replaceQuestions[0]));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ QStringLiteral("edf_result.jpg") });
    // Two shapes now: the file was really replaced by the new state and not left as the first save
    // wrote it.
    problem = savedFileProblem(path, "jpeg", 2, 2.5e6);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestImageCommands::completedNameAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    // How often the save dialog must appear: once if replacing is accepted, twice if it is
    // refused, because the dialog then returns.
    QTest::addColumn<int>("dialogs");
    QTest::newRow("replace") << 0x02 << 1;
    QTest::newRow("keep, then cancel") << 0x01 << 2;
}

// "scan.v2" becomes "scan.v2.jpg", a file the dialog did not ask about: it
// is replaced only when the user says so, else the dialog comes again.
void TestImageCommands::completedNameAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(int, dialogs);
    const QString folder = m_dir.filePath(QStringLiteral("replace-%1").arg(answer));
    QVERIFY(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/scan.v2.jpg");
    {
        // The inner block closes the file, so its content is on disk before the save looks at it.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    int asked = 0;
    // The first call gives the incomplete name, the second an empty one, which means cancel.
    // Without that cancel a refused replacement would keep bringing the dialog back.
    KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, QString&) {
        return ++asked == 1 ? folder + QStringLiteral("/scan.v2") : QString();
    });
    QStringList replaceQuestions;
    const QString question = textWithPath("ids_savefileexists", existing);
    KvViewPrompt::setAsker([&](QWidget*, const QString& text, int buttons, int) {
        // Both the text and the offered buttons must match. The same text with other buttons would
        // be recorded as an unexpected message.
        if (text == question && buttons == (0x01 | 0x02)) {
            replaceQuestions << text;
            return answer;
        }
        m_asked << text;
        return 0x80;
    });

    MainWindow w;
    w.settings().measureWithLayer = true;
    KvEdfView* page = measuredEdfPage(w);
    w.saveAction()->trigger();
    QCOMPARE(replaceQuestions.size(), 1);
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(asked, dialogs);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ QStringLiteral("scan.v2.jpg") });
    // After a yes the old bytes are gone and a complete JPEG with one shape stands there. After a
    // no the four old bytes are untouched and the page still counts as modified, so the work is
    // not lost.
    if (answer == 0x02) {
        const QString problem = savedFileProblem(existing, "jpeg", 1, 2.5e6);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!page->isModified());
    } else {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        QVERIFY(page->isModified());
    }
}

namespace {
// The checksum PNG puts behind each chunk, computed bit by bit without a table. The register
// starts with all bits set and is inverted at the end, so empty input gives 0.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // The cast to an unsigned byte matters: a char above 0x7f may be negative and would
        // otherwise spread its sign over the upper 24 bits.
        crc ^= quint8(c);
        // Subtracting the lowest bit from zero gives a mask of all zeros or all ones, so the
        // polynomial is applied only when a one is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first. 30000 is 0x7530 and is appended as 00 00 75
// 30.
void putBig(QByteArray* b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b->append(char((v >> shift) & 0xff));
}

// A PNG whose header announces w x h colour pixels, with a token of data.
QByteArray pngHeader(quint32 w, quint32 h)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // A chunk is its length, its type, its body and a checksum. The length counts the body alone,
    // while the checksum covers type and body; a reader refuses the header if either is computed
    // over anything else.
    const auto chunk = [&out](const char* type, const QByteArray& body) {
        putBig(&out, quint32(body.size()));
        const QByteArray typed = QByteArray(type) + body;
        out += typed;
        putBig(&out, crc32(typed));
    };
    QByteArray ihdr;
    putBig(&ihdr, w);
    putBig(&ihdr, h);
    // Eight bits per channel and colour type 2, then three zero bytes. The length is given because
    // the text contains zeros, at which the plain constructor would stop.
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk("IEND", QByteArray());
    return out;
}

} // namespace

void TestImageCommands::oversizedImagesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // 30000 x 30000 is 900,000,000 pixels, and 65536 x 8192 is 536,870,912. Both exceed the
    // 268,435,456 (2 to the power 28) checked below, the second although one of its sides is
    // short.
    QTest::newRow("png 30000 x 30000") << QStringLiteral("huge.png") << pngHeader(30000, 30000);
    QTest::newRow("png 65536 x 8192") << QStringLiteral("wide.png") << pngHeader(65536, 8192);
}

void TestImageCommands::oversizedImagesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QImageReader probe(path);
    // Confirms that Qt can read the size from this header, so the refusal below is about the size
    // and not about an unreadable file. The product is computed in 64 bits.
    QVERIFY(qint64(probe.size().width()) * probe.size().height() > (qint64(1) << 28));

    MainWindow w;
    w.onShowImage(QFileInfo(path));
    QCOMPARE(w.tabWidget()->count(), 0);
    QString expected = textById("ids_imagetoolarge");
    // The message holds the path in the platform's spelling in place of its %s, so the expected
    // text is built the same way.
    expected.replace(QLatin1String("%s"), QDir::toNativeSeparators(path));
    QCOMPARE(m_asked, QStringList{ expected });
}

void TestImageCommands::damagedFilesOpenWithoutCrashing_data()
{
    // The shape counts are a range, since how many records survive depends on where the damage
    // falls. A negative resolution means that any value not below zero will do.
    QTest::addColumn<QByteArray>("makerNote");
    QTest::addColumn<int>("minShapes");
    QTest::addColumn<int>("maxShapes");
    QTest::addColumn<double>("resolution");
    // The path is built from an environment variable, so the tests must be started with it set;
    // otherwise the file is not found and the check below fails.
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/tests/measure/data/block_lines_point.bin"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // The rows cut at byte 60 and change bytes from 200 on, so a shorter file would make them test
    // nothing.
    QVERIFY(good.size() > 400);
    QTest::newRow("intact") << good << 5 << 5 << 4e6;
    // Garbage that parses to an absurd resolution is not taken for one.
    QTest::newRow("marker only and garbage") << good.left(16) + QByteArray(300, '\x7f') << 0 << 0 << 0.0;
    // Byte 60 comes before the resolution, which the rows further down place at byte 64, so
    // neither calibration nor shapes can be recovered.
    QTest::newRow("cut in the header") << good.left(60) << 0 << 0 << 0.0;
    // Losing the last 40 bytes damages the fifth record, so at most four shapes can return. The
    // resolution stands in front of the records and must survive.
    QTest::newRow("cut in the records") << good.left(good.size() - 40) << 0 << 4 << 4e6;
    QByteArray flipped = good;
    // Inverts bytes 200, 207, 214 and so on. The first record begins at byte 208, so the damage
    // runs through all the records.
    for (int i = 200; i < flipped.size(); i += 7)
        flipped[i] = char(~flipped[i]);
    QTest::newRow("records overwritten") << flipped << 0 << 5 << -1.0;
}

// Opening a file lays out the results table once, not once per shape
// (per-shape sizing made large files take minutes).
void TestImageCommands::manyShapesOpenInOneTablePass()
{
    QList<KvShape*> shapes;
    for (int i = 0; i < 200; ++i) {
        KvShape* line = KvMeasureManager::createShape(5);
        // The lines end at x = 219 and y = 400 at most, so all of them lie inside the 640 x 480
        // picture.
        line->setControlPoints({ QPointF(10 + i, 10), QPointF(20 + i, 400) });
        shapes << line;
    }
    // The block is a byte array of its own, so the shapes can be deleted as soon as it is built.
    const QByteArray block = KvMeasureIo::buildTagValue(shapes, 2e6);
    qDeleteAll(shapes);
    const QString path = m_dir.filePath(QStringLiteral("many.jpg"));
    QVERIFY(patternImage(640, 480).save(path));
    writeMakerNote(path, block);

    MainWindow w;
    // Building the window may already have laid out the table, so only the difference counts.
    const int before = w.measureInfo()->layoutPasses();
    w.onShowImage(QFileInfo(path));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(w.currentPage()->measureManager()->shapeCount(), 200);
    QCOMPARE(w.measureInfo()->rowCount(), 200);
    QCOMPARE(w.measureInfo()->layoutPasses() - before, 1);
}

void TestImageCommands::damagedFilesOpenWithoutCrashing()
{
    QFETCH(QByteArray, makerNote);
    QFETCH(int, minShapes);
    QFETCH(int, maxShapes);
    QFETCH(double, resolution);
    const QString path = jpegWithMakerNote("damaged", makerNote);
    QVERIFY(!path.isEmpty());

    MainWindow w;
    w.onShowImage(QFileInfo(path));
    // What could not be read is said (shapes lost, a calibration refused);
    // nothing else is asked, and an intact file says nothing.
    const QString skipped = textById("ids_measureskipped").section(QLatin1String("%1"), 1);
    // The message about skipped shapes contains a number that varies with the damage, so only the
    // part after its placeholder is compared. The calibration message is fixed and must match as a
    // whole line.
    const QString refused = textById("ids_measureresrange");
    for (const QString& text : qAsConst(m_asked))
        for (const QString& line : text.split('\n'))
            QVERIFY2(line.endsWith(skipped) || line == refused, qPrintable(line));
    if (QByteArray(QTest::currentDataTag()) == "intact")
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(w.tabWidget()->count(), 1);
    KvView* page = w.currentPage();
    // The damage is only in the maker note; the picture is intact and must open at its full size
    // in every row.
    QCOMPARE(page->imageSize(), QSize(640, 480));
    KvMeasureManager* m = page->measureManager();
    QVERIFY2(m->shapeCount() >= minShapes && m->shapeCount() <= maxShapes, qPrintable(QString::number(m->shapeCount())));
    if (resolution >= 0)
        QCOMPARE(m->resolution(), resolution);
    else
        QVERIFY(m->resolution() >= 0);
    // Every shape that came back has real coordinates and can be drawn.
    for (int i = 0; i < m->shapeCount(); ++i)
        for (const QPointF& p : m->shapeAt(i)->points())
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    w.resize(800, 600);
    w.show();
    // Painting needs a window that is really on the screen. The repaint that follows draws at
    // once, so a shape that cannot be drawn fails in this row and not in a later one.
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    page->repaint();
}

void TestImageCommands::refusedBlockValuesAreSaid_data()
{
    QTest::addColumn<QByteArray>("makerNote");
    QTest::addColumn<int>("shapes");
    QTest::addColumn<QStringList>("said");
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/tests/measure/data/block_lines_point.bin"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Byte offsets in the sample block: the resolution is a double at body + 12 = 64, the record
    // count an integer at body + 20 = 72, and the first record starts at 208.
    const int body = 52, firstRecord = body + 156;
    const QString refused = textById("ids_measureresrange");
    auto lost = [](int n) { return QString(textById("ids_measureskipped")).replace(QLatin1String("%1"), QString::number(n)); };
    // Overwrites four bytes with four, so the offsets behind them stay valid. The bytes are
    // written lowest first, whatever the machine's own order.
    auto putInt = [](QByteArray* b, int offset, qint32 v) {
        char bytes[4];
        qToLittleEndian<qint32>(v, bytes);
        b->replace(offset, 4, bytes, 4);
    };

    const double values[3] = { std::nan(""), HUGE_VAL, -1.0 };
    const char* names[3] = { "NaN resolution", "infinite resolution", "negative resolution" };
    for (int i = 0; i < 3; ++i) {
        QByteArray v = good;
        quint64 bits;
        // The bit pattern is copied, since NaN and infinity have no integer value to convert. It
        // is then written lowest byte first like the other fields.
        std::memcpy(&bits, &values[i], 8);
        char bytes[8];
        qToLittleEndian<quint64>(bits, bytes);
        v.replace(body + 12, 8, bytes, 8);
        // Only the calibration is refused; all five shapes must still come back.
        QTest::newRow(names[i]) << v << 5 << QStringList{ refused };
    }
    QByteArray v = good.left(firstRecord + 225); // the first record only
    // The count now says -5 although one complete record follows. No shape is taken, and the one
    // record is reported as lost.
    putInt(&v, body + 20, -5);
    QTest::newRow("negative record count") << v << 0 << QStringList{ lost(1) };
    // A polygon of no point before the first record.
    QByteArray polygon(197 + 4, '\0');
    // A record starts with its own length, here 201, followed by its kind at offset 4. Everything
    // else stays zero, and so does the number of points.
    putInt(&polygon, 0, polygon.size());
    putInt(&polygon, 4, 6);
    v = good.left(firstRecord) + polygon + good.mid(firstRecord, 225);
    // Two records are announced, the empty polygon and the sound one behind it. One shape coming
    // back proves that the reader goes on after refusing a record.
    putInt(&v, body + 20, 2);
    QTest::newRow("polygon of no point") << v << 1 << QStringList{ lost(1) };
}

// Values the reader refuses are said, as records of unknown kinds are: a
// resolution no page can have, records behind a count no writer makes,
// shapes without the points their kind needs.
void TestImageCommands::refusedBlockValuesAreSaid()
{
    QFETCH(QByteArray, makerNote);
    QFETCH(int, shapes);
    QFETCH(QStringList, said);
    const QString path = jpegWithMakerNote("refused", makerNote);
    QVERIFY(!path.isEmpty());

    MainWindow w;
    w.onShowImage(QFileInfo(path));
    // However many values are refused, the user sees a single box; its lines are compared one by
    // one with the expected ones.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].split('\n'), said);
    KvMeasureManager* m = w.currentPage()->measureManager();
    QCOMPARE(m->shapeCount(), shapes);
    // A refused calibration leaves the page uncalibrated, with a resolution of 0, and not with a
    // leftover value.
    if (said.contains(textById("ids_measureresrange")))
        QCOMPARE(m->resolution(), 0.0);
}

void TestImageCommands::openDialogCancelAndOpenTitle()
{
    MainWindow w;
    w.settings().defaultWorkDir = m_dir.filePath(QStringLiteral("no-such-folder"));
    QString offered;
    // An empty name is how the dialog reports that it was cancelled.
    KvFilePrompt::setOpenNameAsker([&](QWidget*, const QString&, const QString& f, const QString&) {
        offered = f;
        return QString();
    });
    w.openAction()->trigger();
    // A folder that is gone falls back to home; cancelling changes nothing.
    QCOMPARE(offered, QDir::homePath());
    QCOMPARE(w.workDir(), QDir::homePath());
    QCOMPARE(w.tabWidget()->count(), 0);
    QVERIFY(m_asked.isEmpty());

    // A file that is no image: a clear message, no page.
    const QString junk = m_dir.filePath(QStringLiteral("junk.png"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file starts with the genuine PNG signature, so it is taken for a PNG and fails only when
    // its contents are read.
    f.write(QByteArray("\x89PNG\r\n\x1a\n this is not a picture", 29));
    f.close();
    w.onShowImage(QFileInfo(junk));
    QCOMPARE(w.tabWidget()->count(), 0);
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked[0].contains(QStringLiteral("junk.png")));
    // A file that could not be opened must not move the work folder to its own directory.
    QCOMPARE(w.workDir(), QDir::homePath());

    // An open file, named another way, only switches to its page.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("other"))));
    const QString a = m_dir.filePath(QStringLiteral("open.png"));
    QVERIFY(patternImage(20, 10).save(a));
    w.onShowImage(QFileInfo(a));
    // A second page becomes the current one first, so that the return to index 0 below shows a
    // real switch.
    KvImageView* first = w.createImageView(true);
    w.addView(first, QString(), 5, 5, 0.0, true);
    QCOMPARE(w.tabWidget()->count(), 2);
    // The same file by a detour through the folder made above, which has to exist for the path to
    // resolve. Comparing the paths as plain text would open the file twice.
    w.onShowImage(QFileInfo(m_dir.filePath(QStringLiteral("other/../open.png"))));
    QCOMPARE(w.tabWidget()->count(), 2);
    QCOMPARE(w.tabWidget()->currentIndex(), 0);
    QCOMPARE(w.currentPage()->imageSize(), QSize(20, 10));
}

void TestImageCommands::sameNameFromTwoFoldersOpensTwoPages()
{
    // a/same.png holds two lines, b/same.png is another picture without any.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("a"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("b"))));
    const QString a = m_dir.filePath(QStringLiteral("a/same.png"));
    const QString b = m_dir.filePath(QStringLiteral("b/same.png"));
    {
        MainWindow w;
        w.settings().measureWithLayer = true;
        pageWithLines(w, patternImage(160, 120), 1e6);
        KvViewPrompt::setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return a; });
        w.saveAction()->trigger();
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    }
    // Size and seed both differ from the first picture, so neither a wrong page nor a wrong image
    // could pass the checks.
    QVERIFY(patternImage(40, 30, 5).save(b));

    MainWindow w;
    KvTabWidget* tabs = w.tabWidget();
    w.onShowImage(QFileInfo(a));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(w.currentPage()->measureManager()->shapeCount(), 2);

    // The second file gets a page of its own, with its picture and nothing
    // of the first one's shapes.
    w.onShowImage(QFileInfo(b));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(w.currentPage()->imageSize(), QSize(40, 30));
    // PNG is lossless, so the whole picture can be compared. QImage also compares the pixel
    // format, so the page has to hold it as RGB888.
    QCOMPARE(w.currentPage()->image(), patternImage(40, 30, 5));
    QCOMPARE(w.currentPage()->measureManager()->shapeCount(), 0);
    // The results table belongs to the current page and must have dropped the two rows of the
    // first file.
    QCOMPARE(w.measureInfo()->rowCount(), 0);
    // Both tabs show the file name, their tooltips the whole path.
    QCOMPARE(tabs->tabText(0), QStringLiteral("same.png"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("same.png"));
    // Both sides use the canonical path, because the temporary folder itself may be reached
    // through a symbolic link.
    QCOMPARE(tabs->tabToolTip(0), QDir::toNativeSeparators(QFileInfo(a).canonicalFilePath()));
    QCOMPARE(tabs->tabToolTip(1), QDir::toNativeSeparators(QFileInfo(b).canonicalFilePath()));

    // Each file opened again finds its own page.
    w.onShowImage(QFileInfo(a));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(w.currentPage()->measureManager()->shapeCount(), 2);
    w.onShowImage(QFileInfo(b));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(m_asked.isEmpty());
}

void TestImageCommands::fitsFilesOpen()
{
    MainWindow w;
    const QImage rgb = patternImage(33, 21, 9);
    const QString colour = m_dir.filePath(QStringLiteral("colour.fits"));
    QVERIFY(FitsWriter::instance().writeImage(colour, rgb));
    w.onShowImage(QFileInfo(colour));
    QCOMPARE(w.tabWidget()->count(), 1);
    // FITS stores the samples unchanged, so the colour picture must come back exactly.
    QCOMPARE(w.currentPage()->image(), rgb);

    // A row of 17 one-byte pixels is padded to 20 in memory, so padding that reached the file
    // would shift every row after the first. The largest value is 16 * 13 + 8 = 216, which fits a
    // byte.
    QImage grey(17, 9, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 13 + y);
    const QString mono = m_dir.filePath(QStringLiteral("grey.fits"));
    QVERIFY(FitsWriter::instance().writeImage(mono, grey));
    w.onShowImage(QFileInfo(mono));
    QCOMPARE(w.tabWidget()->count(), 2);
    QCOMPARE(w.currentPage()->image(), grey.convertToFormat(QImage::Format_RGB888));

    // Wider data is stretched from its smallest to its largest value.
    QVector<qint16> wide(8 * 4);
    // The 32 values run from -1000 to 2100 in steps of 100, so the data includes negative numbers
    // and exceeds eight bits.
    for (int i = 0; i < wide.size(); ++i)
        wide[i] = qint16(-1000 + i * 100);
    // A row of eight 16-bit values is 16 bytes, already a multiple of four, so the buffer needs no
    // extra bytes at the ends of its rows.
    QVector<uchar> padded(8 * 2 * 4);
    std::memcpy(padded.data(), wide.constData(), padded.size());
    const QString deep = m_dir.filePath(QStringLiteral("deep.fits"));
    QVERIFY(FitsWriter::instance().writeFitsImage(deep.toUtf8().constData(), 8, 4, padded.constData(), 1, 16));
    const QImage stretched = FitsReader::read(deep);
    QCOMPARE(stretched.size(), QSize(8, 4));
    QCOMPARE(qRed(stretched.pixel(0, 0)), 0);
    QCOMPARE(qRed(stretched.pixel(7, 3)), 255);
    // Pixel (0, 2) is value 16, which is 600, and (7, 1) is value 15, which is 500. Stretched over
    // the range of 3100 they come to about 132 and 123, so this also checks the order of the rows.
    QVERIFY(qRed(stretched.pixel(0, 2)) > qRed(stretched.pixel(7, 1)));

    // A damaged FITS file: a message, no page.
    QFile cut(deep);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    // A FITS header fills blocks of 2880 bytes, so the cut at 1000 falls inside the first one and
    // no complete header is left.
    cut.resize(1000);
    cut.close();
    QString why;
    QVERIFY(FitsReader::read(deep, &why).isNull());
    QVERIFY(!why.isEmpty());
    w.onShowImage(QFileInfo(deep));
    QCOMPARE(w.tabWidget()->count(), 2);
    QCOMPARE(m_asked.size(), 1);
}

void TestImageCommands::triggerShowModeLivePage()
{
    MainWindow w;
    w.settings().triggerShowMode = eTriggerShowLive;
    // Without a live page a frame goes nowhere.
    w.onMultiTrigger(plainImage(40, 30, qRgb(1, 2, 3)));
    QCOMPARE(w.tabWidget()->count(), 0);

    KvVideoView* live = w.createVideoView();
    w.addView(live, QStringLiteral("camera"), 40, 30, 0.0, true);
    KvImageView* other = w.createImageView(true);
    w.addView(other, QString(), 40, 30, 0.0, true);
    // This page is the current one, with the live page behind it. The frame has to find the live
    // page by its kind, leave this picture alone and not change the current page.
    other->setImage(plainImage(40, 30, qRgb(9, 9, 9)));
    const QImage frame = patternImage(40, 30, 4);
    w.onMultiTrigger(frame);
    QCOMPARE(w.tabWidget()->count(), 2);
    QCOMPARE(live->canvas()->currentImage(), frame);
    QCOMPARE(other->image().pixel(3, 3), qRgb(9, 9, 9));
    QCOMPARE(w.currentPage(), static_cast<KvView*>(other));
}

void TestImageCommands::triggerShowModeNewPages()
{
    MainWindow w;
    w.settings().triggerShowMode = eTriggerShowPages;
    for (int i = 0; i < 5; ++i) {
        // Width and seed change with every frame, so each page can be matched to the frame it was
        // made from.
        const QImage frame = patternImage(30 + i, 20, i);
        w.onMultiTrigger(frame);
        QCOMPARE(w.tabWidget()->count(), i + 1);
        QCOMPARE(w.tabWidget()->currentIndex(), i);
        // A frame exists in no file yet: the tab carries the modified mark.
        QCOMPARE(w.tabWidget()->tabText(i), QString::number(i + 1) + QLatin1Char('*'));
        QCOMPARE(w.currentPage()->image(), frame);
        QVERIFY(w.currentPage()->isModified());
        QVERIFY(w.saveAction()->isEnabled());
    }
    // Any other mode does nothing.
    w.settings().triggerShowMode = eTriggerShowMode(7);
    // The count stays at five: a mode value outside the known ones is ignored and adds no page.
    w.onMultiTrigger(patternImage(10, 10));
    QCOMPARE(w.tabWidget()->count(), 5);
}

void TestImageCommands::triggerShowModeFiles()
{
    // The test does not create this folder, so the first frame's save has to make it.
    const QString folder = m_dir.filePath(QStringLiteral("trigger"));
    MainWindow w;
    w.settings().triggerShowMode = eTriggerShowFiles;
    SaveSettings save;
    save.image.folder = folder;
    save.image.prefix = QStringLiteral("s");
    save.image.namingRule = eNameCounter;
    save.image.fileType = eImageJpg;
    w.triggerSavePanel()->setSettings(save);

    const QImage a = patternImage(48, 32, 1);
    // A single colour loses almost nothing in JPEG, so a narrow limit can be set below. The fine
    // pattern of the first frame would not allow that.
    const QImage b = plainImage(48, 32, qRgb(40, 160, 220));
    w.onMultiTrigger(a);
    w.onMultiTrigger(b);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/s0001.jpg")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/s0002.jpg")));
    QCOMPARE(QImage(folder + QStringLiteral("/s0001.jpg")).size(), QSize(48, 32));

    // Written at quality 100: close to the frame.
    const QImage back = QImage(folder + QStringLiteral("/s0002.jpg")).convertToFormat(QImage::Format_RGB888);
    int worst = 0;
    // Every third pixel in both directions is enough to find the largest difference in the green
    // channel.
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 48; x += 3)
            worst = qMax(worst, qAbs(qGreen(back.pixel(x, y)) - qGreen(b.pixel(x, y))));
    QVERIFY2(worst < 4, qPrintable(QString::number(worst)));

    // FITS files go to the FITS writer, the numbering goes on.
    save.image.fileType = eImageFits;
    // Setting the panel again must not restart the counter: two files exist, so the next one is
    // s0003, now with the FITS suffix.
    w.triggerSavePanel()->setSettings(save);
    w.onMultiTrigger(a);
    const QString fits = folder + QStringLiteral("/s0003.fits");
    QVERIFY(QFileInfo::exists(fits));
    QCOMPARE(FitsReader::read(fits), a);
    QCOMPARE(w.tabWidget()->count(), 0);
    QVERIFY(m_asked.isEmpty());
}

void TestImageCommands::triggerSaveFailureIsToldOnce_data()
{
    QTest::addColumn<QString>("folder"); // "file": a folder under a regular file
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("message");
    // Only the part before the path is used, because the path differs between the rows.
    const QString refused = QString(textById("ids_savefilefail2")).section(QStringLiteral("%s"), 0, 0);
    QTest::newRow("folder not made") << "file" << int(eImageJpg) << "Failed to make path";
    // A folder that exists but takes no files, even for the superuser.
    QTest::newRow("JPEG refused") << "/proc/self/fdinfo" << int(eImageJpg) << refused;
    QTest::newRow("FITS refused") << "/proc/self/fdinfo" << int(eImageFits) << refused;
}

// Frames of a trigger series that cannot be written: the first one's
// failure is told once (after the frame handler has returned), the others
// are dropped and counted in the status bar, and after the user has seen
// to the trigger options the next frame is tried again.
void TestImageCommands::triggerSaveFailureIsToldOnce()
{
    QFETCH(QString, folder);
    QFETCH(int, fileType);
    QFETCH(QString, message);
    // The word "file" stands for a path below a regular file, such as plain-file/sub. No directory
    // can be created there whatever the user's rights. The temporary folder is not known to the
    // data function in this form, so the path is made here.
    if (folder == QLatin1String("file")) {
        const QString file = m_dir.filePath(QStringLiteral("plain-file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        folder = file + QStringLiteral("/sub");
    }
    MainWindow w;
    w.settings().triggerShowMode = eTriggerShowFiles;
    SaveSettings save;
    save.image.folder = folder;
    save.image.prefix = QStringLiteral("t");
    save.image.namingRule = eNameCounter;
    save.image.fileType = eImageFileType(fileType);
    w.settings().setSaveSettings(save);
    w.triggerSavePanel()->setSettings(save);
    // Three frames with one cause of failure: the first one's message is queued, the other two
    // fall away without one. The status bar counts all three.
    for (int i = 0; i < 3; ++i)
        w.onMultiTrigger(patternImage(8, 8));
    // The frames come from inside the camera's frame handler: no box opens
    // under it; the one box comes once the calls have returned.
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    QVERIFY(kvtest::waitUntil([&] { return !m_asked.isEmpty(); }));
    // One more round trip after the first message gives a second one, if it were queued, the
    // chance to show up before the count is checked.
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked.first().contains(message), qPrintable(m_asked.first()));
    QCOMPARE(w.statusBar()->currentMessage(),
             QString(textById("ids_trigframesdropped")).replace(QStringLiteral("%1"), QStringLiteral("3")));

    // The user accepts the trigger options: the next frame is tried again,
    // and its failure told again.
    QCOMPARE(kvtest::editDialogsDuring<KvTriggerOptionDlg>(
                 [&] { w.onOpenTriggerOptionDlg(); }, [](KvTriggerOptionDlg*) {},
                 [](KvTriggerOptionDlg* d) { d->onAccept(); }),
             1);
    // Accepting the options clears the message and starts the count again, which is why the next
    // failure is reported as 1 and not 4.
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    w.onMultiTrigger(patternImage(8, 8));
    // The second message is delayed like the first, so it is waited for before the exact count is
    // compared.
    QVERIFY(kvtest::waitUntil([&] { return m_asked.size() >= 2; }));
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(m_asked.last().contains(message));
    QCOMPARE(w.statusBar()->currentMessage(),
             QString(textById("ids_trigframesdropped")).replace(QStringLiteral("%1"), QStringLiteral("1")));
}

// A FITS frame the disk refuses is reported once the call has returned,
// with the system's reason on a line of its own.
void TestImageCommands::triggerShowModeFitsWriteFailure()
{
    MainWindow w;
    w.settings().triggerShowMode = eTriggerShowFiles;
    SaveSettings save;
    save.image.folder = QStringLiteral("/proc/self/fdinfo"); // exists, takes no files
    save.image.prefix = QStringLiteral("t");
    save.image.namingRule = eNameCounter;
    save.image.fileType = eImageFits;
    w.triggerSavePanel()->setSettings(save);
    w.onMultiTrigger(patternImage(8, 8));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('|')));
    // The list was still empty right after the call, so the message arrives from the event loop.
    // This check keeps the loop running until the text is there or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, kvtest::kFrameWaitMs);
    // The name in the message is the one the counter made for this frame, prefix "t" and number
    // 0001, and not just the folder.
    const QString expected = QString(textById("ids_savefilefail2")).replace(
        QStringLiteral("%s"), QStringLiteral("/proc/self/fdinfo/t0001.fits"));
    const QStringList lines = m_asked.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), expected);
    // The system's wording depends on platform and language, so it only has to be there.
    QVERIFY(!lines.at(1).trimmed().isEmpty());
}

void TestImageCommands::aboutShowsEditionConstants()
{
    KvViewPrompt::setAsker({}); // the program's own box
    MainWindow w;
    // With no asker set, the action opens a real modal box and would wait for a click. The helper
    // reads it and closes it.
    const QList<SeenBox> boxes = boxesDuring([&] { w.aboutAction()->trigger(); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QString::fromLatin1(oemProductName()));
    const QString text = boxes[0].text;
    // The text is compared piece by piece because the labels between the fixed parts are
    // translated. Start and end are tied down, so nothing may be added in front of the company
    // name or after the link.
    QVERIFY(text.startsWith(QStringLiteral("<p>") + QString::fromLatin1(oemCompanyName()) + ' '));
    QVERIFY2(text.contains(textById("ids_built") + QStringLiteral(": Aug 28 2022 20:26:09")), qPrintable(text));
    QVERIFY2(text.contains(textById("ids_version") + QStringLiteral(": ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(" 2.1.21341.20220828<p>")), qPrintable(text));
    const QString web = QString::fromLatin1(oemWebAddress());
    QVERIFY2(text.endsWith(QStringLiteral("<p><a href = ") + web + " >" + web + "</a>"), qPrintable(text));
    // The version line checked above joins these two constants with a dot. Checking them singly
    // shows which one changed when the joined text no longer matches.
    QCOMPARE(QString::fromLatin1(oemVersion()), QStringLiteral("2.1"));
    QCOMPARE(QString::fromLatin1(oemBuildVersion()), QStringLiteral("21341.20220828"));
    // A missing translation would be an empty text, and the searches above would still find the
    // colon. This check makes sure the words themselves exist.
    QVERIFY(!textById("ids_built").isEmpty() && !textById("ids_version").isEmpty());
}

// Expands to a main function that creates the application object and runs the test slots. The
// generated include after it is needed because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestImageCommands)
#include "tst_imagecommands.moc"
