// The stitch page: the visible part of the mosaic fetched from the
// processor, the live frame's outline by match quality, canvas growth, and
// the finished mosaic kept at full resolution and saved.
#include <QtTest>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include "livestitch/kvprocessor.h"
#include "livestitch/kvstitchview.h"
#include "livestitch/kvstitchwidget.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvviewhost.h"
#include "measure/kvviewprompt.h"
#include "tests/support/kvtestwait.h"

#include "tests/support/canvaspaint.h"

namespace {

// Width not divisible by 4: the mosaic and the view image have padded rows.
constexpr int kFw = 161, kFh = 121;

cv::Mat texturedFrame(int seed)
{
    cv::Mat f(kFh, kFw, CV_8UC3);
    for (int y = 0; y < kFh; ++y)
        for (int x = 0; x < kFw; ++x)
            f.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar((x * 5 + seed) % 250), uchar((y * 3 + seed) % 250),
                                              uchar(((x ^ y) + seed) % 250));
    return f;
}

// A host that names automatic saves in a scratch folder.
class ScratchHost : public KvViewHost
{
public:
    explicit ScratchHost(const QString& path) : m_path(path) {}
    QWidget* hostWindow() override { return nullptr; }
    QString workDir() const override { return QString(); }
    void setWorkDir(const QString&) override {}
    QString makeSaveFileName(SaveSettings::Kind) override { return m_path; }
    double currentResolution() const override { return 0; }
    bool layerMode() const override { return true; }
    QWidget* currentView() const override { return nullptr; }

private:
    QString m_path;
};

struct Stitching
{
    CKvProcessor processor;
    int x, y; // where the frame was placed on the processor's canvas
    Stitching()
        : processor(kFw, kFh, 8 * kFw, 8 * kFh, nullptr, nullptr, nullptr)
    {
        // The first frame lands at the canvas's origin without a worker of
        // the stitcher: its placement is exactly where we put it.
        void* data = nullptr;
        int stride = 0, w = 0, h = 0, type = 0;
        processor.canvas.canvasInfo(data, stride, w, h, type);
        x = w / 2;
        y = h / 2;
        cv::Mat f = texturedFrame(0);
        int qx = x, qy = y;
        processor.canvas.enqueue(f, qx, qy);
        processor.canvas.drain();
    }
    int canvasW()
    {
        void* d; int s, w, h, t;
        processor.canvas.canvasInfo(d, s, w, h, t);
        return w;
    }
    int canvasH()
    {
        void* d; int s, w, h, t;
        processor.canvas.canvasInfo(d, s, w, h, t);
        return h;
    }
};

std::vector<uchar> cameraFrame(const cv::Mat& f)
{
    const int stride = (24 * f.cols + 31) / 32 * 4;
    std::vector<uchar> out(size_t(stride) * f.rows, 0xEE);
    for (int r = 0; r < f.rows; ++r)
        std::memcpy(out.data() + size_t(r) * stride, f.ptr(r), size_t(3) * f.cols);
    return out;
}

// A stitch page while stitching runs: the processor with its one frame,
// the page at a size of its own, running and fed by that processor.
struct RunningPage
{
    Stitching s;
    KvStitchView page;
    int dummy = 1; // the report's image pointer: the page fetches the mosaic itself

    explicit RunningPage(QSize size = QSize(700, 500), bool withProcessor = true)
    {
        page.resize(size);
        page.setRunning(true);
        page.resetImage(s.canvasW(), s.canvasH());
        if (withProcessor)
            page.setProcessor(&s.processor);
    }
    // Shown on the screen; false when it did not come up.
    bool show()
    {
        page.show();
        return QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs);
    }
    // A report of the stitcher on the frame at its place.
    void report(int quality = eStitchPlaced, float sharpness = 0.f, bool track = true)
    {
        page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, quality, sharpness, track, false);
    }
    // A report after the stitcher grew its canvas to the right by `width`
    // and placed the frame at the same spot of the grown canvas.
    void reportGrown(int width)
    {
        page.showStitchImage(&dummy, s.canvasW() + width, s.canvasH(), kFw, kFh, s.x + width, s.y, eStitchPlaced, 0.f,
                             true, true);
    }
    KvStitchWidget* canvas() { return page.canvas(); }
};

// Automatic saves of the test go to one path, for the life of the scope.
struct ScratchHostScope
{
    ScratchHost host;
    explicit ScratchHostScope(const QString& path) : host(path) { KvViewHost::setInstance(&host); }
    ~ScratchHostScope() { KvViewHost::setInstance(nullptr); }
};

} // namespace

class TestStitchView : public QObject
{
    Q_OBJECT

private slots:
    void viewImageShowsMosaicAroundFrame();
    void outlineFollowsQuality_data();
    void outlineFollowsQuality();
    void reportsWithoutProcessorOrDataAreIgnored();
    void growthResizesAndNotices();
    void liveFramesOnlyAfterFirstReport();
    void trackModeTogglesScrollBars();
    void stopKeepsFullResolutionMosaicAndSaves_data();
    void stopKeepsFullResolutionMosaicAndSaves();
    void uncoveredCornersAreSavedPlain();
    void emptyMosaicFinishesQuietly();
    void closingRunningPageFetchesMosaicAndEndsProcessing();
    void shapesPaintAsInFull();
};

void TestStitchView::viewImageShowsMosaicAroundFrame()
{
    RunningPage r(QSize(700, 500));
    QVERIFY(r.show());
    KvStitchWidget* canvas = r.canvas();

    r.report(eStitchPlaced, 0.5f);
    QVERIFY(canvas->isActive());
    const QRect vp = canvas->viewport();
    QVERIFY(vp.isValid());
    QVERIFY(vp.contains(QRect(r.s.x, r.s.y, kFw, kFh)));
    // Track mode centres the view on the frame.
    QVERIFY(qAbs(vp.center().x() - (r.s.x + kFw / 2)) <= 1);
    QVERIFY(qAbs(vp.center().y() - (r.s.y + kFh / 2)) <= 1);

    const QImage view = canvas->viewImage();
    QCOMPARE(view.size(), vp.size()); // scale 1
    const cv::Mat f = texturedFrame(0);
    for (const QPoint p : { QPoint(0, 0), QPoint(kFw - 1, 0), QPoint(17, 93), QPoint(kFw - 1, kFh - 1) }) {
        const cv::Vec3b c = f.at<cv::Vec3b>(p.y(), p.x());
        QCOMPARE(view.pixel(r.s.x - vp.left() + p.x(), r.s.y - vp.top() + p.y()), qRgb(c[0], c[1], c[2]));
    }
    QCOMPARE(canvas->sharpness(), 0.5f);

    // Zooming while active changes nothing until the next report.
    r.page.setScale(0.5);
    QCOMPARE(canvas->viewImage().size(), view.size());
    QVERIFY(canvas->needsRefresh());
    r.report(eStitchPlaced, 0.005f, false);
    QCOMPARE(canvas->viewImage().width(), int(canvas->viewport().width() * 0.5));
    QCOMPARE(canvas->sharpness(), 0.0f);
    r.page.setRunning(false);
}

void TestStitchView::outlineFollowsQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("placed") << int(eStitchPlaced) << QColor(0, 255, 0);
    QTest::newRow("matched") << int(eStitchMatched) << QColor(255, 255, 0);
    QTest::newRow("lost") << int(eStitchLost) << QColor(255, 0, 0);
    QTest::newRow("no match") << int(eStitchNoMatch) << QColor(0, 255, 0);
}

void TestStitchView::outlineFollowsQuality()
{
    QFETCH(int, quality);
    QFETCH(QColor, colour);
    RunningPage r(QSize(700, 500));
    QVERIFY(r.show());
    KvStitchWidget* canvas = r.canvas();
    // Start from another colour so the report must set it.
    r.report(quality == eStitchLost ? eStitchMatched : eStitchLost);
    r.report(quality);
    QCOMPARE(canvas->frameColor(), colour);

    // The outline is painted in that colour just outside the live frame.
    const std::vector<uchar> live = cameraFrame(texturedFrame(0));
    r.page.updateFrame(live.data(), kFw, kFh);
    const QImage shot = canvas->grab().toImage();
    const QRect vp = canvas->viewport();
    const QPoint centre((canvas->width() - 1) / 2, (canvas->height() - 1) / 2);
    // Frame centre relative to the view centre, at scale 1.
    const QPoint fc = centre + QPoint(r.s.x + kFw / 2 - (vp.left() + vp.right()) / 2,
                                      r.s.y + kFh / 2 - (vp.top() + vp.bottom()) / 2);
    const QPoint onOutline(fc.x(), fc.y() - (kFh - 1) / 2 - 4);
    QCOMPARE(QColor(shot.pixel(onOutline)), colour);
    r.page.setRunning(false);
}

void TestStitchView::reportsWithoutProcessorOrDataAreIgnored()
{
    RunningPage r(QSize(400, 300), false);
    r.report();
    QVERIFY(!r.canvas()->isActive());
    r.page.setProcessor(&r.s.processor);
    r.page.showStitchImage(nullptr, r.s.canvasW(), r.s.canvasH(), kFw, kFh, r.s.x, r.s.y, eStitchPlaced, 0.f, true,
                           false);
    QVERIFY(!r.canvas()->isActive());
    r.page.setRunning(false);
}

void TestStitchView::growthResizesAndNotices()
{
    RunningPage r(QSize(700, 500));
    QVERIFY(r.show());
    QSignalSpy sized(r.canvas(), &KvStitchWidget::canvasSizeChanged);
    QSignalSpy changed(&r.page, &KvView::canvChanged);
    r.report();
    QCOMPARE(sized.count(), 0);

    // The processor grew its canvas: the page follows the new size.
    r.page.setGrowing(true);
    QVERIFY(r.canvas()->growing);
    r.reportGrown(4 * kFw);
    QCOMPARE(sized.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(r.page.imageSize(), QSize(r.s.canvasW() + 4 * kFw, r.s.canvasH()));
    // Zoom-to-fit sees a quarter of the mosaic while stitching runs.
    QCOMPARE(r.page.contentSize(), QSize(int(std::lround((r.s.canvasW() + 4 * kFw) / 4.0)),
                                       int(std::lround(r.s.canvasH() / 4.0))));
    r.page.setGrowing(false);
    QVERIFY(!r.canvas()->growing);
    r.page.setRunning(false);
}

void TestStitchView::liveFramesOnlyAfterFirstReport()
{
    RunningPage r(QSize(500, 400));
    const cv::Mat f = texturedFrame(9);
    const std::vector<uchar> live = cameraFrame(f);
    r.page.updateFrame(live.data(), kFw, kFh);
    QVERIFY(r.canvas()->liveFrame().isNull());

    r.report();
    r.page.updateFrame(live.data(), kFw, kFh);
    const QImage img = r.canvas()->liveFrame();
    QCOMPARE(img.size(), QSize(kFw, kFh));
    const cv::Vec3b c = f.at<cv::Vec3b>(kFh - 1, kFw - 1);
    QCOMPARE(img.pixel(kFw - 1, kFh - 1), qRgb(c[0], c[1], c[2]));
    r.page.setRunning(false);
}

void TestStitchView::trackModeTogglesScrollBars()
{
    RunningPage r(QSize(500, 400));
    QVERIFY(r.show());
    KvStitchWidget* canvas = r.canvas();
    QVERIFY(canvas->trackMode());
    QVERIFY(!r.page.horizontalBar()->isEnabled());
    r.report();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!canvas->trackMode());
    QVERIFY(r.page.horizontalBar()->isEnabled());
    QVERIFY(r.page.verticalBar()->isEnabled());
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(canvas->trackMode());
    QVERIFY(!r.page.verticalBar()->isEnabled());
    r.page.setRunning(false);
    // After the end the scroll bars are free for good.
    QVERIFY(r.page.horizontalBar()->isEnabled());
}

void TestStitchView::stopKeepsFullResolutionMosaicAndSaves_data()
{
    // Reports reach the page queued and only while it is the current one:
    // the mosaic is kept whether any came or not.
    QTest::addColumn<bool>("reported");
    QTest::newRow("reports came") << true;
    QTest::newRow("no report came") << false;
}

void TestStitchView::stopKeepsFullResolutionMosaicAndSaves()
{
    QFETCH(bool, reported);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mosaic.png"));
    const ScratchHostScope host(path);

    RunningPage r(QSize(400, 300));
    QVERIFY(r.show());
    if (reported)
        r.report();
    r.page.setScale(0.25);
    // The frame in the mosaic is a change to save, before any report too.
    QVERIFY(r.page.isModified());

    r.page.setRunning(false);
    KvStitchWidget* canvas = r.canvas();
    QVERIFY(!canvas->isActive());
    QVERIFY(!canvas->processor());
    // Full resolution whatever the zoom was.
    QCOMPARE(r.page.imageSize(), QSize(kFw, kFh));
    QCOMPARE(r.page.contentSize(), QSize(kFw, kFh));
    const QImage mosaic = canvas->currentImage();
    QCOMPARE(mosaic.size(), QSize(kFw, kFh));
    const cv::Mat f = texturedFrame(0);
    for (int y = 0; y < kFh; y += 7)
        for (int x = 0; x < kFw; x += 5) {
            const cv::Vec3b c = f.at<cv::Vec3b>(y, x);
            QCOMPARE(mosaic.pixel(x, y), qRgb(c[0], c[1], c[2]));
        }

    QCOMPARE(r.page.saveTo(true, true), path);
    QVERIFY(!r.page.isModified());
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(back, mosaic);

    // A second stop changes nothing.
    r.page.setRunning(false);
    QCOMPARE(canvas->currentImage(), mosaic);
}

// The mosaic's bounds reach 300 x 200 past the one frame placed: that part
// shows the checkerboard on screen and is plain in the saved file.
void TestStitchView::uncoveredCornersAreSavedPlain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corners.png"));
    const ScratchHostScope host(path);

    RunningPage r(QSize(400, 300));
    int px = 300, py = 200;
    bool jump = false, outside = false;
    r.s.processor.canvas.checkPosition(px, py, jump, outside);
    QVERIFY(r.show());
    r.report();
    r.page.setRunning(false);
    const QSize size(kFw + 300, kFh + 200);
    QCOMPARE(r.page.imageSize(), size);

    QCOMPARE(r.page.saveTo(true, true), path);
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(back.size(), size);
    const cv::Mat f = texturedFrame(0);
    for (int y = 0; y < size.height(); y += 3)
        for (int x = 0; x < size.width(); x += 3) {
            if (x < kFw && y < kFh) {
                const cv::Vec3b c = f.at<cv::Vec3b>(y, x);
                QCOMPARE(back.pixel(x, y), qRgb(c[0], c[1], c[2]));
            } else {
                QCOMPARE(back.pixel(x, y), qRgb(255, 255, 255));
            }
        }

    // On screen the same part still shows both squares of the checkerboard.
    r.page.setScale(0.25);
    QApplication::processEvents();
    const QImage shown = r.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    bool grey = false;
    for (int y = 0; y < shown.height() && !grey; ++y)
        for (int x = 0; x < shown.width() && !grey; ++x)
            grey = shown.pixel(x, y) == qRgb(204, 204, 204);
    QVERIFY(grey);
}

// A run that stitched nothing leaves an empty page with nothing to save:
// not modified, without image size or scroll bars, closing without saving
// even when asked to save.
void TestStitchView::emptyMosaicFinishesQuietly()
{
    int asked = 0;
    KvViewPrompt::setAsker([&asked](QWidget*, const QString&, int, int) { ++asked; return 0x80; });
    int named = 0;
    KvViewPrompt::setSaveNameAsker([&named](QWidget*, const QString&, const QString&, const QString&) {
        ++named;
        return QString();
    });
    CKvProcessor processor(kFw, kFh, 8 * kFw, 8 * kFh, nullptr, nullptr, nullptr);
    KvStitchView page;
    page.resize(400, 300);
    page.setRunning(true);
    page.resetImage(8 * kFw, 8 * kFh);
    page.applyScale(1.0);
    QVERIFY(!page.horizontalBar()->isHidden());
    page.setProcessor(&processor);
    QVERIFY(!page.isModified());
    page.setRunning(false);
    QCOMPARE(asked, 0);
    QVERIFY(page.canvas()->currentImage().isNull());
    QVERIFY(!page.canvas()->processor());
    QVERIFY(!page.isModified());
    QVERIFY(page.imageSizeText().isEmpty());
    QVERIFY(page.horizontalBar()->isHidden());
    QVERIFY(page.verticalBar()->isHidden());
    QVERIFY(page.closeRequest(true));
    QCOMPARE(asked, 0);
    QCOMPARE(named, 0);
    KvViewPrompt::setAsker(nullptr);
    KvViewPrompt::setSaveNameAsker(nullptr);
}

void TestStitchView::closingRunningPageFetchesMosaicAndEndsProcessing()
{
    RunningPage r(QSize(400, 300));
    r.report();
    QSignalSpy closed(&r.page, &KvView::close);
    QVERIFY(r.page.closeRequest(false));
    QCOMPARE(r.canvas()->currentImage().size(), QSize(kFw, kFh));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<eViewType>(), eProcessView);
    // A finished page that closes ends no processing.
    QVERIFY(r.page.closeRequest(false));
    QCOMPARE(closed.count(), 1);
}

// While stitching (the view following the live frame) and on the finished
// mosaic: the canvas paints only the shapes that reach into its view, and
// the picture equals a full paint, also right after a shape moved.
void TestStitchView::shapesPaintAsInFull()
{
    RunningPage r(QSize(700, 500));
    QVERIFY(r.show());
    KvStitchWidget* canvas = r.canvas();
    r.report(eStitchPlaced, 0.5f);
    const std::vector<uchar> live = cameraFrame(texturedFrame(0));
    r.page.updateFrame(live.data(), kFw, kFh);

    auto check = [&](KvShape* line) {
        canvas->grab(); // layouts kept from here on
        const kvtest::TwoPaints first = kvtest::paintBothWays(canvas);
        QCOMPARE(first.kept, first.full);
        QList<QPointF> moved = line->points();
        moved[1] += QPointF(14, 11);
        r.page.measureManager()->setShapePoints(line, moved);
        const kvtest::TwoPaints second = kvtest::paintBothWays(canvas);
        QCOMPARE(second.kept, second.full);
        QVERIFY(second.kept != first.kept);
    };

    QRandomGenerator rng(6);
    const QSizeF mosaic(r.s.canvasW(), r.s.canvasH());
    QList<KvShape*> shapes = kvtest::spreadShapes(mosaic, 120, 31);
    KvShape* onFrame = kvtest::makeShape(eShapeArbLine, QRectF(r.s.x, r.s.y, kFw, kFh), 2, &rng);
    shapes << onFrame;
    r.page.measureManager()->setShapes(shapes);
    check(onFrame);
    if (QTest::currentTestFailed())
        return;

    // The finished mosaic (the one frame) at zoom 5, partly in view.
    r.page.setRunning(false);
    QCOMPARE(r.page.imageSize(), QSize(kFw, kFh));
    r.page.setScale(5.0);
    shapes = kvtest::spreadShapes(QSizeF(kFw, kFh), 60, 32);
    KvShape* inMiddle = kvtest::makeShape(eShapeArbLine, QRectF(60, 40, 40, 40), 2, &rng);
    shapes << inMiddle;
    r.page.measureManager()->setShapes(shapes);
    check(inMiddle);
}

QTEST_MAIN(TestStitchView)
#include "tst_stitchview.moc"
