// The live and image pages on their page base: zoom steps, fitting, scroll
// bars, frames, the file rules of image pages and saving through saveTo.
#include <QtTest>

#include <QScrollBar>
#include <QTemporaryDir>

#include "base/appglobals.h"
#include "measure/kvimageview.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "measure/kvviewhost.h"
#include "measure/kvviewprompt.h"

namespace {
// The main window's side, as far as the pages use it.
class TestHost : public KvViewHost
{
public:
    // The pages get no parent window from this host.
    QWidget* hostWindow() override { return nullptr; }
    QString workDir() const override { return folder; }
    void setWorkDir(const QString& f) override { folder = f; }
    // Hands out the name a test prepared and records the requested kind, without touching the
    // disk. An empty nextName plays the case where no name could be made.
    QString makeSaveFileName(SaveSettings::Kind kind) override
    {
        lastKind = kind;
        return nextName;
    }
    // Zero stands for no calibration; the resolution text test relies on it to get "NA".
    double currentResolution() const override { return 0; }
    bool layerMode() const override { return true; }
    QWidget* currentView() const override { return current; }

    QString folder;
    QString nextName;
    // -1 marks that no save name has been requested yet.
    int lastKind = -1;
    QWidget* current = nullptr;
};

// One message the pages tried to show, kept so that tests can check its text and buttons. The
// button values are bit flags: 0x70 offers 0x10, 0x20 and 0x40 together.
struct Question
{
    QString text;
    int buttons;
    int defaultButton;
};

// Each channel follows a different rule, so swapped axes, swapped channels or shifted rows change
// the picture: pixel (1, 0) is (7, 0, 1) and pixel (0, 1) is (0, 5, 1). The format is the one the
// pages keep, which allows direct comparison with their image.
QImage testPattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return img;
}
} // namespace

// Drives real page widgets against a scripted surrounding: TestHost replaces the main window, and
// two callbacks replace the message box and the file dialog. A test queues names and answers
// first, calls the page, then checks the return value, the recorded questions and the files in a
// temporary folder. The pages are locals of the test functions, so they are gone before cleanup
// deletes the host.
class TestViewPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitToWindowPicksStrictlySmallerStep();
    void fitToWindowWithoutImageChangesNothing();
    void zoomThroughAllSteps();
    void scrollBarsFollowTheZoom_data();
    void scrollBarsFollowTheZoom();
    void scrollBarMovesTheCanvas();

    void liveFrameIsCopiedWhenSizeMatches();
    void liveFrameOfOtherSizeIsDropped();
    void imageIsKeptInRgb888();
    void impossibleImageLeavesAnEmptyCanvas();
    void livePageCloseEmitsAndNeverSaves();
    void imagePageIgnoresFrames();

    void imagePageModifiedRules();
    void imagePageFitsRule_data();
    void imagePageFitsRule();
    void imagePageResolutionTextWithoutCalibration();
    void imagePageSavePathRule_data();
    void imagePageSavePathRule();

    void saveToWritesPngAndReadsBack();
    void saveToAsksAgainForAnotherName();
    void saveToKeepsAnUnknownSuffixWhenAsked();
    void saveToReportsFailure();
    void saveToAutomaticName();
    void saveToFits();

private:
    TestHost* m_host = nullptr;
    // Grows by one for every question asked, so an empty list proves that a save went through
    // silently.
    QList<Question> m_questions;
    // Answers and names are taken from the front, in the order the page asks for them.
    QList<int> m_answers;
    QStringList m_names;
    QTemporaryDir* m_dir = nullptr;
};

// QtTest calls this before each test function, and again for each data row, so no queue, file or
// folder setting leaks from one case to the next.
void TestViewPage::init()
{
    m_host = new TestHost;
    KvViewHost::setInstance(m_host);
    m_questions.clear();
    m_answers.clear();
    m_names.clear();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    KvViewPrompt::setAsker([this](QWidget*, const QString& text, int buttons, int def) {
        m_questions.append({ text, buttons, def });
        // Without a queued answer the question is answered with 0x40, cancel. An unexpected
        // question therefore does not block the run, and it still shows up in m_questions.
        return m_answers.isEmpty() ? 0x40 : m_answers.takeFirst();
    });
    KvViewPrompt::setSaveNameAsker([this](QWidget*, const QString&, const QString&, const QString&) {
        // An empty string is also what a file dialog of Qt returns when the user cancels it.
        return m_names.isEmpty() ? QString() : m_names.takeFirst();
    });
}

void TestViewPage::cleanup()
{
    // The callbacks and the host pointer are global state. They are cleared before the host is
    // deleted, so nothing global points to a dead object.
    KvViewPrompt::setAsker({});
    KvViewPrompt::setSaveNameAsker({});
    KvViewHost::setInstance(nullptr);
    delete m_host;
    m_host = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestViewPage::fitToWindowPicksStrictlySmallerStep()
{
    KvImageView page(false);
    // A fixed canvas size keeps the numbers independent of the layout, of the style's bar width
    // and of bars appearing or vanishing.
    page.canvas()->setFixedSize(500, 400);
    page.resize(600, 500);
    page.show();
    page.setImage(testPattern(1000, 800));
    QCOMPARE(page.canvasSize(), QSize(500, 400));
    // Created after setImage, so that what it counts comes from fitToWindow.
    QSignalSpy spy(&page, &KvView::scaleIndexChanged);
    QVERIFY(!page.isFitted());
    page.fitToWindow();
    QVERIFY(page.isFitted());
    QCOMPARE(spy.count(), 1);
    // 500 / 1000 and 400 / 800 both give exactly 50 %, and the chosen step must lie strictly below
    // that. At 33 % the image covers 330 x 264, so neither bar is needed.
    QCOMPARE(spy.at(0).at(0).toInt(), 4); // 33 %, not 50 %
    QCOMPARE(page.scale(), 0.33);
    QCOMPARE(page.scaleIndex(), 4);
    QVERIFY(page.horizontalBar()->isHidden());
    QVERIFY(page.verticalBar()->isHidden());

    // A small image never zooms above 100 %.
    page.setImage(testPattern(100, 80));
    page.fitToWindow();
    QCOMPARE(spy.last().at(0).toInt(), kv::kZoomIndex100);
    QCOMPARE(page.scale(), 1.0);
}

void TestViewPage::fitToWindowWithoutImageChangesNothing()
{
    KvImageView page(false);
    QSignalSpy spy(&page, &KvView::scaleIndexChanged);
    // The argument is a percentage, despite the method's name, while scaleIndex() returns a table
    // position. 200 sets scale 2.0, which the fit without an image must leave alone.
    page.setScaleIndex(200);
    page.fitToWindow();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!page.isFitted());
    QCOMPARE(page.scale(), 2.0);
}

void TestViewPage::zoomThroughAllSteps()
{
    KvImageView page(false);
    page.setImage(testPattern(300, 200));
    QSignalSpy spy(&page, &KvView::scaleIndexChanged);
    for (int i = 0; i < 13; ++i) {
        page.setScaleIndex(kv::kZoomTable[i]);
        QCOMPARE(page.scale(), kv::kZoomTable[i] / 100.0);
        QCOMPARE(page.scaleIndex(), i);
        QCOMPARE(page.canvas()->scale(), kv::kZoomTable[i] / 100.0);
    }
    // Going down as well shows that a step does not depend on the one before it. The loop ends at
    // 10 %, which is the scale the last check expects to survive.
    for (int i = 12; i >= 0; --i) {
        page.setScaleIndex(kv::kZoomTable[i]);
        QCOMPARE(page.scaleIndex(), i);
    }
    // Stepping sends no index signal and leaves the fitted flag alone.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!page.isFitted());
    // 0 % is no step.
    page.setScaleIndex(0);
    QCOMPARE(page.scale(), 0.1);
}

// Half ranges follow (image - canvas / scale) / 20, cut to a whole number. Across at 50 % that is
// (2000 - 1000) / 20 = 50, down it is (1000 - 800) / 20 = 10.
void TestViewPage::scrollBarsFollowTheZoom_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("hShown");
    QTest::addColumn<int>("hHalf");
    QTest::addColumn<bool>("vShown");
    QTest::addColumn<int>("vHalf");
    // Image 2000 x 1000 in a 500 x 400 canvas.
    QTest::newRow("10%") << 10 << false << 0 << false << 0;
    // 2000 * 0.25 = 500 is exactly the canvas width, and an exact fit needs no bar.
    QTest::newRow("25%") << 25 << false << 0 << false << 0;
    QTest::newRow("50%") << 50 << true << 50 << true << 10;
    QTest::newRow("100%") << 100 << true << 75 << true << 30;
    // Across, (2000 - 125) / 20 = 93.75 is cut to 93.
    QTest::newRow("400%") << 400 << true << 93 << true << 45;
}

void TestViewPage::scrollBarsFollowTheZoom()
{
    QFETCH(int, percent);
    QFETCH(bool, hShown);
    QFETCH(int, hHalf);
    QFETCH(bool, vShown);
    QFETCH(int, vHalf);
    KvImageView page(false);
    page.canvas()->setFixedSize(500, 400);
    page.resize(600, 500);
    page.show();
    page.setImage(testPattern(2000, 1000));
    page.setScaleIndex(percent);
    // isHidden() reads the widget's own hidden state, so the check does not depend on the window
    // really being on screen.
    QCOMPARE(!page.horizontalBar()->isHidden(), hShown);
    QCOMPARE(!page.verticalBar()->isHidden(), vShown);
    if (hShown) {
        QCOMPARE(page.horizontalBar()->minimum(), -hHalf);
        QCOMPARE(page.horizontalBar()->maximum(), hHalf);
    }
    if (vShown) {
        QCOMPARE(page.verticalBar()->minimum(), -vHalf);
        QCOMPARE(page.verticalBar()->maximum(), vHalf);
    }
}

void TestViewPage::scrollBarMovesTheCanvas()
{
    KvImageView page(false);
    page.canvas()->setFixedSize(500, 400);
    page.resize(600, 500);
    page.show();
    page.setImage(testPattern(2000, 1000));
    page.setScaleIndex(100);
    page.horizontalBar()->setValue(-7);
    page.verticalBar()->setValue(12);
    // One bar step is ten image pixels: -7 becomes -70 and 12 becomes 120.
    QCOMPARE(page.scrollPosition(), QPoint(-70, 120));
    // The origin is the image centre, (2000 - 1) / 2 = 999 and (1000 - 1) / 2 = 499 in whole
    // numbers, plus the scroll position.
    QCOMPARE(page.viewOrigin(), QPointF(999 - 70, 499 + 120));
    // Zoomed out until the image fits: the offsets go back to 0.
    page.setScaleIndex(20);
    // At 20 % the image is 400 x 200 and fits. An offset left over from before would show it off
    // centre with no bar to bring it back.
    QCOMPARE(page.scrollPosition(), QPoint(0, 0));
    QVERIFY(page.horizontalBar()->isHidden());
}

void TestViewPage::liveFrameIsCopiedWhenSizeMatches()
{
    KvVideoView page;
    // 33 pixels a row: 99 bytes, padded to 100 in the camera buffer.
    const int w = 33, h = 7;
    // The page must have the frame's size first, because frames of another size are dropped.
    page.resetImage(w, h);
    // Rounds a row up to a multiple of 4 bytes: 33 * 24 = 792 bits, (792 + 31) / 32 = 25 words,
    // 100 bytes. An image wide enough to need no padding would not reveal a reader that ignores
    // it.
    const int stride = (24 * w + 31) / 32 * 4;
    QByteArray frame(stride * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                frame[y * stride + x * 3 + c] = char((x * 3 + y * 11 + c * 50) & 255);
    // No stride is passed, so the page has to work out the same padded row length from the width.
    // The comparison below also fixes the byte order as red, green, blue and the first row as the
    // top one.
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), w, h);
    const QImage& img = page.canvas()->currentImage();
    QCOMPARE(img.format(), QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QCOMPARE(img.pixel(x, y), qRgb((x * 3 + y * 11) & 255, (x * 3 + y * 11 + 50) & 255,
                                           (x * 3 + y * 11 + 100) & 255));
}

void TestViewPage::liveFrameOfOtherSizeIsDropped()
{
    KvVideoView page;
    page.resetImage(1280, 960);
    // copy() takes its own pixels. A plain QImage assignment shares the buffer, and a write
    // straight into that buffer could change both sides of the comparison.
    const QImage before = page.canvas()->currentImage().copy();
    // 640 * 3 = 1920 is already a multiple of 4, so these rows have no padding.
    QByteArray frame(640 * 3 * 480, '\x55');
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), 640, 480);
    QCOMPARE(page.canvas()->currentImage(), before);
    // A null buffer is dropped even though the size matches.
    page.updateFrame(nullptr, 1280, 960);
    QCOMPARE(page.canvas()->currentImage(), before);
    // After a reset to the frame's size the same frame is shown.
    page.resetImage(640, 480);
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), 640, 480);
    // The last pixel shows that the frame was taken over down to its end.
    QCOMPARE(page.canvas()->currentImage().pixel(639, 479), qRgb(0x55, 0x55, 0x55));
}

void TestViewPage::imageIsKeptInRgb888()
{
    KvVideoView page;
    // Camera frames hold three bytes a pixel and ARGB32 holds four, so without the conversion a
    // later frame would not line up with the image rows.
    QImage argb(40, 30, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30));
    page.setImage(argb);
    QCOMPARE(page.canvas()->currentImage().format(), QImage::Format_RGB888);
    QCOMPARE(page.imageSize(), QSize(40, 30));
    QCOMPARE(page.imageSizeText(), QStringLiteral("40 x 30"));
    // Frames of that size go into the converted image.
    QByteArray frame((24 * 40 + 31) / 32 * 4 * 30, '\x7f');
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), 40, 30);
    QCOMPARE(page.canvas()->currentImage().pixel(39, 29), qRgb(0x7f, 0x7f, 0x7f));

    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(200);
    KvImageView imagePage(false);
    imagePage.setImage(grey);
    QCOMPARE(imagePage.image().format(), QImage::Format_RGB888);
    QCOMPARE(imagePage.image().pixel(3, 3), qRgb(200, 200, 200));
}

void TestViewPage::impossibleImageLeavesAnEmptyCanvas()
{
    KvVideoView page;
    // A negative side must end in size 0 x 0, not in a size of -5 x 10.
    page.resetImage(-5, 10);
    QCOMPARE(page.imageSize(), QSize(0, 0));
    // Far more than any memory: no image, no frames, no crash.
    page.resetImage(2000000, 2000000);
    QCOMPARE(page.imageSize(), QSize(0, 0));
    QByteArray frame(16, '\0');
    // The buffer has 16 bytes, so the call must return before it reads any row of the claimed
    // size.
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), 2000000, 2000000);
    QVERIFY(page.imageSizeText().isEmpty());
    QVERIFY(!page.canvas()->saveImage(m_dir->filePath("x.png"), true));
    page.fitToWindow();
    QVERIFY(!page.isFitted());
}

// A live page agrees to close without asking anything and reports its view type through the
// signal. It also refuses saveImage and leaves no file behind, yet canQuickSave() is true, the
// reverse of an image page.
void TestViewPage::livePageCloseEmitsAndNeverSaves()
{
    KvVideoView page;
    page.resetImage(64, 48);
    QSignalSpy spy(&page, &KvView::close);
    QVERIFY(page.closeRequest(true));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<eViewType>(), eVideoView);
    QVERIFY(m_questions.isEmpty());
    QVERIFY(!page.saveImage(m_dir->filePath("live.png"), true));
    QVERIFY(!QFile::exists(m_dir->filePath("live.png")));
    QVERIFY(page.canQuickSave());
    QVERIFY(!page.isModified());
}

// The frame has exactly the size of the image, so it is the kind of page, not the size check, that
// must reject it. Its black pixels would show at once against the pattern.
void TestViewPage::imagePageIgnoresFrames()
{
    KvImageView page(false);
    page.setImage(testPattern(16, 16));
    const QImage before = page.image();
    QByteArray frame((24 * 16 + 31) / 32 * 4 * 16, '\0');
    page.updateFrame(reinterpret_cast<const uchar*>(frame.constData()), 16, 16);
    QCOMPARE(page.image(), before);
    QVERIFY(!page.canQuickSave());
    QCOMPARE(page.viewType(), eImageView);
}

void TestViewPage::imagePageModifiedRules()
{
    // The constructor flag decides whether setImage leaves the page modified: true here, false for
    // the opened image below. A successful save clears the state and stores the full path in
    // filePath.
    KvImageView still(true);
    still.setImage(testPattern(20, 10));
    QVERIFY(still.isModified());
    m_names << m_dir->filePath("still.png");
    // With false as first argument the name comes from the save dialog, and the result is the bare
    // file name without its folder.
    QCOMPARE(still.saveTo(false, true), QStringLiteral("still.png"));
    QVERIFY(!still.isModified());
    QCOMPARE(still.filePath, m_dir->filePath("still.png"));

    KvImageView opened(false);
    opened.setImage(testPattern(20, 10));
    QVERIFY(!opened.isModified());
}

// The check is on the path text alone, so the files need not exist. It is case-sensitive, so
// "FITS" does not count, and a bare "fits" without a dot does.
void TestViewPage::imagePageFitsRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("canEmbed");
    QTest::newRow("new image") << QString() << true;
    QTest::newRow("png") << QStringLiteral("/data/a.png") << true;
    QTest::newRow("fits") << QStringLiteral("/data/a.fits") << false;
    QTest::newRow("FITS in capitals") << QStringLiteral("/data/a.FITS") << true;
    QTest::newRow("no suffix") << QStringLiteral("fits") << false;
}

void TestViewPage::imagePageFitsRule()
{
    QFETCH(QString, path);
    QFETCH(bool, canEmbed);
    KvImageView page(false);
    page.filePath = path;
    QCOMPARE(page.canEmbedMeasurements(), canEmbed);
}

// The host reports a resolution of 0, so the text has to show NA in place of a number.
void TestViewPage::imagePageResolutionTextWithoutCalibration()
{
    KvImageView page(false);
    QVERIFY(page.resolutionText().contains(QStringLiteral(": NA ")));
}

// PNG and JPG files are saved over their own path, whatever the case of the suffix. Other suffixes
// and a page without a path lead to the save dialog.
void TestViewPage::imagePageSavePathRule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asks");
    QTest::newRow("png overwrites") << QStringLiteral("a.png") << false;
    QTest::newRow("JPG overwrites") << QStringLiteral("a.JPG") << false;
    QTest::newRow("bmp asks") << QStringLiteral("a.bmp") << true;
    QTest::newRow("fits asks") << QStringLiteral("a.fits") << true;
    QTest::newRow("new image asks") << QString() << true;
}

void TestViewPage::imagePageSavePathRule()
{
    QFETCH(QString, file);
    QFETCH(bool, asks);
    KvImageView page(false);
    page.filePath = file.isEmpty() ? QString() : m_dir->filePath(file);
    const QString chosen = m_dir->filePath("chosen.png");
    m_names << chosen;
    QCOMPARE(page.savePath(), asks ? chosen : page.filePath);
    // A name is queued in every row. If it is still there afterwards, the dialog was not opened.
    QCOMPARE(m_names.isEmpty(), asks);
}

void TestViewPage::saveToWritesPngAndReadsBack()
{
    KvImageView page(true);
    const QImage pattern = testPattern(37, 21);
    page.setImage(pattern);
    // Starts from a different folder, so the next check proves that the save moved the working
    // folder to where the file went.
    m_host->folder = QStringLiteral("/somewhere/else");
    const QString path = m_dir->filePath("saved.png");
    m_names << path;
    QCOMPARE(page.saveTo(false, true), QStringLiteral("saved.png"));
    QCOMPARE(m_host->folder, m_dir->path());
    QVERIFY(m_questions.isEmpty());
    QImage back(path);
    QVERIFY(!back.isNull());
    // The PNG reader may choose another pixel format, and images of different formats can compare
    // unequal even when they look the same.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB888), pattern);
    // The shown image is left as it was.
    QCOMPARE(page.image(), pattern);
}

void TestViewPage::saveToAsksAgainForAnotherName()
{
    KvImageView page(true);
    page.setImage(testPattern(12, 9));
    // The first suffix raises a question, and 0x20 sends the page back to the dialog for the
    // second name. That one is accepted without a further question, so the count stays at 1.
    m_names << m_dir->filePath("first.bmp") << m_dir->filePath("second.png");
    m_answers << 0x20; // choose another name
    QCOMPARE(page.saveTo(false, true), QStringLiteral("second.png"));
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.at(0).buttons, 0x70);
    // The preselected button is 0x10, which keeps the typed name.
    QCOMPARE(m_questions.at(0).defaultButton, 0x10);
    QVERIFY(QFile::exists(m_dir->filePath("second.png")));
    QVERIFY(!QFile::exists(m_dir->filePath("first.bmp")));
    QCOMPARE(page.filePath, m_dir->filePath("second.png"));
}

void TestViewPage::saveToKeepsAnUnknownSuffixWhenAsked()
{
    KvImageView page(true);
    page.setImage(testPattern(12, 9));
    m_names << m_dir->filePath("kept.bmp");
    m_answers << 0x10; // keep the name
    QCOMPARE(page.saveTo(false, true), QStringLiteral("kept.bmp"));
    // Loading the file back shows that real image data was written under the kept suffix.
    QCOMPARE(QImage(m_dir->filePath("kept.bmp")).size(), QSize(12, 9));

    // Cancel in the same question saves nothing.
    KvImageView other(true);
    other.setImage(testPattern(12, 9));
    m_names << m_dir->filePath("dropped.bmp");
    m_answers << 0x40;
    QCOMPARE(other.saveTo(false, true), QString());
    QVERIFY(!QFile::exists(m_dir->filePath("dropped.bmp")));
    // After a cancel the page must stay modified, otherwise the unsaved image could be lost on
    // closing.
    QVERIFY(other.isModified());
}

void TestViewPage::saveToReportsFailure()
{
    KvImageView page(true);
    page.setImage(testPattern(12, 9));
    // A path with "%" in it goes into the message as it is.
    const QString bad = m_dir->filePath("no/such/100%d.png");
    m_names << bad;
    QCOMPARE(page.saveTo(false, true), QString());
    QCOMPARE(m_questions.size(), 1);
    // 0x80 is the lone button of a plain notice, so there is nothing to choose. The page stays
    // modified and without a path, so a later save starts afresh.
    QCOMPARE(m_questions.at(0).buttons, 0x80);
    QVERIFY(m_questions.at(0).text.contains(bad));
    QVERIFY(page.isModified());
    QVERIFY(page.filePath.isEmpty());
}

// With true as first argument the host supplies the name and no dialog opens. Unlike a save by
// dialog, the result is the full path.
void TestViewPage::saveToAutomaticName()
{
    KvImageView page(true);
    page.setImage(testPattern(12, 9));
    const QString path = m_dir->filePath("0001.png");
    m_host->nextName = path;
    QCOMPARE(page.saveTo(true, true), path);
    QCOMPARE(m_host->lastKind, int(SaveSettings::Image));
    QVERIFY(QFile::exists(path));

    // A failed automatic save gives no name and is reported.
    m_host->nextName = m_dir->filePath("missing/0002.png");
    QCOMPARE(page.saveTo(true, true), QString());
    QCOMPARE(m_questions.size(), 1);

    // No name could be made: nothing is saved or asked.
    m_host->nextName.clear();
    // The count is still 1 from the failed save before, so an empty name ends the save silently.
    QCOMPARE(page.saveTo(true, true), QString());
    QCOMPARE(m_questions.size(), 1);
}

void TestViewPage::saveToFits()
{
    KvImageView page(true);
    page.setImage(testPattern(13, 5));
    page.setWatermark(QStringLiteral("mark"));
    const QString path = m_dir->filePath("plain.fits");
    m_names << path;
    m_answers << 0x10; // a FITS name is no image suffix: keep it
    QCOMPARE(page.saveTo(false, true), QStringLiteral("plain.fits"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A FITS header begins with the keyword SIMPLE, so this tells a real FITS file from another
    // format under that suffix.
    QVERIFY(f.read(6) == "SIMPLE");
    // A FITS file into a folder that does not exist fails.
    QVERIFY(!page.saveImage(m_dir->filePath("nowhere/x.fits"), true));
}

// Widgets need a QApplication, which this macro creates before the tests run; the guiless variant
// would not do here.
QTEST_MAIN(TestViewPage)
#include "tst_viewpage.moc"
