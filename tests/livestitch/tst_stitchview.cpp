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
#include "tests/kvtestwait.h"

#include "../canvaspaint.h"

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
    QString makeSaveFileName(int) override { return m_path; }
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
    void stopKeepsFullResolutionMosaicAndSaves();
    void uncoveredCornersAreSavedPlain();
    void emptyMosaicFinishesQuietly();
    void closingRunningPageFetchesMosaicAndEndsProcessing();
    void shapesPaintAsInFull();
};

void TestStitchView::viewImageShowsMosaicAroundFrame()
{
    Stitching s;
    KvStitchView page;
    page.resize(700, 500);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvStitchWidget* canvas = page.canvas();

    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.5f, true, false);
    QVERIFY(canvas->isActive());
    const QRect vp = canvas->viewport();
    QVERIFY(vp.isValid());
    QVERIFY(vp.contains(QRect(s.x, s.y, kFw, kFh)));
    // Track mode centres the view on the frame.
    QVERIFY(qAbs(vp.center().x() - (s.x + kFw / 2)) <= 1);
    QVERIFY(qAbs(vp.center().y() - (s.y + kFh / 2)) <= 1);

    const QImage view = canvas->viewImage();
    QCOMPARE(view.size(), vp.size()); // scale 1
    const cv::Mat f = texturedFrame(0);
    for (const QPoint p : { QPoint(0, 0), QPoint(kFw - 1, 0), QPoint(17, 93), QPoint(kFw - 1, kFh - 1) }) {
        const cv::Vec3b c = f.at<cv::Vec3b>(p.y(), p.x());
        QCOMPARE(view.pixel(s.x - vp.left() + p.x(), s.y - vp.top() + p.y()), qRgb(c[0], c[1], c[2]));
    }
    QCOMPARE(canvas->sharpness(), 0.5f);

    // Zooming while active changes nothing until the next report.
    page.setScale(0.5);
    QCOMPARE(canvas->viewImage().size(), view.size());
    QVERIFY(canvas->needsRefresh());
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.005f, false, false);
    QCOMPARE(canvas->viewImage().width(), int(canvas->viewport().width() * 0.5));
    QCOMPARE(canvas->sharpness(), 0.0f);
    page.setRunning(false);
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
    Stitching s;
    KvStitchView page;
    page.resize(700, 500);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvStitchWidget* canvas = page.canvas();
    int dummy = 1;
    // Start from another colour so the report must set it.
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y,
                         quality == eStitchLost ? eStitchMatched : eStitchLost, 0.f, true, false);
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, quality, 0.f, true, false);
    QCOMPARE(canvas->frameColor(), colour);

    // The outline is painted in that colour just outside the live frame.
    const std::vector<uchar> live = cameraFrame(texturedFrame(0));
    page.updateFrame(live.data(), kFw, kFh);
    const QImage shot = canvas->grab().toImage();
    const QRect vp = canvas->viewport();
    const QPoint centre((canvas->width() - 1) / 2, (canvas->height() - 1) / 2);
    // Frame centre relative to the view centre, at scale 1.
    const QPoint fc = centre + QPoint(s.x + kFw / 2 - (vp.left() + vp.right()) / 2,
                                      s.y + kFh / 2 - (vp.top() + vp.bottom()) / 2);
    const QPoint onOutline(fc.x(), fc.y() - (kFh - 1) / 2 - 4);
    QCOMPARE(QColor(shot.pixel(onOutline)), colour);
    page.setRunning(false);
}

void TestStitchView::reportsWithoutProcessorOrDataAreIgnored()
{
    Stitching s;
    KvStitchView page;
    page.resize(400, 300);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    QVERIFY(!page.canvas()->isActive());
    page.setProcessor(&s.processor);
    page.showStitchImage(nullptr, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    QVERIFY(!page.canvas()->isActive());
    page.setRunning(false);
}

void TestStitchView::growthResizesAndNotices()
{
    Stitching s;
    KvStitchView page;
    page.resize(700, 500);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    QSignalSpy sized(page.canvas(), &KvStitchWidget::canvasSizeChanged);
    QSignalSpy changed(&page, &KvView::canvChanged);
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    QCOMPARE(sized.count(), 0);

    // The processor grew its canvas: the page follows the new size.
    page.setGrowing(true);
    QVERIFY(page.canvas()->growing);
    page.showStitchImage(&dummy, s.canvasW() + 4 * kFw, s.canvasH(), kFw, kFh, s.x + 4 * kFw, s.y, eStitchPlaced,
                         0.f, true, true);
    QCOMPARE(sized.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page.imageSize(), QSize(s.canvasW() + 4 * kFw, s.canvasH()));
    // Zoom-to-fit sees a quarter of the mosaic while stitching runs.
    QCOMPARE(page.contentSize(), QSize(int(std::lround((s.canvasW() + 4 * kFw) / 4.0)),
                                       int(std::lround(s.canvasH() / 4.0))));
    page.setGrowing(false);
    QVERIFY(!page.canvas()->growing);
    page.setRunning(false);
}

void TestStitchView::liveFramesOnlyAfterFirstReport()
{
    Stitching s;
    KvStitchView page;
    page.resize(500, 400);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    const cv::Mat f = texturedFrame(9);
    const std::vector<uchar> live = cameraFrame(f);
    page.updateFrame(live.data(), kFw, kFh);
    QVERIFY(page.canvas()->liveFrame().isNull());

    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    page.updateFrame(live.data(), kFw, kFh);
    const QImage img = page.canvas()->liveFrame();
    QCOMPARE(img.size(), QSize(kFw, kFh));
    const cv::Vec3b c = f.at<cv::Vec3b>(kFh - 1, kFw - 1);
    QCOMPARE(img.pixel(kFw - 1, kFh - 1), qRgb(c[0], c[1], c[2]));
    page.setRunning(false);
}

void TestStitchView::trackModeTogglesScrollBars()
{
    Stitching s;
    KvStitchView page;
    page.resize(500, 400);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvStitchWidget* canvas = page.canvas();
    QVERIFY(canvas->trackMode());
    QVERIFY(!page.horizontalBar()->isEnabled());
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!canvas->trackMode());
    QVERIFY(page.horizontalBar()->isEnabled());
    QVERIFY(page.verticalBar()->isEnabled());
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(canvas->trackMode());
    QVERIFY(!page.verticalBar()->isEnabled());
    page.setRunning(false);
    // After the end the scroll bars are free for good.
    QVERIFY(page.horizontalBar()->isEnabled());
}

void TestStitchView::stopKeepsFullResolutionMosaicAndSaves()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mosaic.png"));
    ScratchHost host(path);
    KvViewHost::setInstance(&host);

    Stitching s;
    KvStitchView page;
    page.resize(400, 300);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    page.setScale(0.25);
    QVERIFY(page.isModified());

    page.setRunning(false);
    KvStitchWidget* canvas = page.canvas();
    QVERIFY(!canvas->isActive());
    QVERIFY(!canvas->processor());
    // Full resolution whatever the zoom was.
    QCOMPARE(page.imageSize(), QSize(kFw, kFh));
    QCOMPARE(page.contentSize(), QSize(kFw, kFh));
    const QImage mosaic = canvas->currentImage();
    QCOMPARE(mosaic.size(), QSize(kFw, kFh));
    const cv::Mat f = texturedFrame(0);
    for (int y = 0; y < kFh; y += 7)
        for (int x = 0; x < kFw; x += 5) {
            const cv::Vec3b c = f.at<cv::Vec3b>(y, x);
            QCOMPARE(mosaic.pixel(x, y), qRgb(c[0], c[1], c[2]));
        }

    QCOMPARE(page.saveTo(true, true), path);
    QVERIFY(!page.isModified());
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(back, mosaic);

    // A second stop changes nothing.
    page.setRunning(false);
    QCOMPARE(canvas->currentImage(), mosaic);
    KvViewHost::setInstance(nullptr);
}

// The mosaic's bounds reach 300 x 200 past the one frame placed: that part
// shows the checkerboard on screen and is plain in the saved file.
void TestStitchView::uncoveredCornersAreSavedPlain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corners.png"));
    ScratchHost host(path);
    KvViewHost::setInstance(&host);

    Stitching s;
    int px = 300, py = 200;
    bool jump = false, outside = false;
    s.processor.canvas.checkPosition(px, py, jump, outside);
    KvStitchView page;
    page.resize(400, 300);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    page.setRunning(false);
    const QSize size(kFw + 300, kFh + 200);
    QCOMPARE(page.imageSize(), size);

    QCOMPARE(page.saveTo(true, true), path);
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
    page.setScale(0.25);
    QApplication::processEvents();
    const QImage shown = page.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    bool grey = false;
    for (int y = 0; y < shown.height() && !grey; ++y)
        for (int x = 0; x < shown.width() && !grey; ++x)
            grey = shown.pixel(x, y) == qRgb(204, 204, 204);
    QVERIFY(grey);
    KvViewHost::setInstance(nullptr);
}

void TestStitchView::emptyMosaicFinishesQuietly()
{
    int asked = 0;
    KvViewPrompt::setAsker([&asked](QWidget*, const QString&, int, int) { ++asked; return 0x80; });
    CKvProcessor processor(kFw, kFh, 8 * kFw, 8 * kFh, nullptr, nullptr, nullptr);
    KvStitchView page;
    page.setRunning(true);
    page.resetImage(8 * kFw, 8 * kFh);
    page.setProcessor(&processor);
    page.setRunning(false);
    QCOMPARE(asked, 0);
    QVERIFY(page.canvas()->currentImage().isNull());
    QVERIFY(!page.canvas()->processor());
    KvViewPrompt::setAsker(nullptr);
}

void TestStitchView::closingRunningPageFetchesMosaicAndEndsProcessing()
{
    Stitching s;
    KvStitchView page;
    page.resize(400, 300);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.f, true, false);
    QSignalSpy closed(&page, &KvView::close);
    QVERIFY(page.closeRequest(false));
    QCOMPARE(page.canvas()->currentImage().size(), QSize(kFw, kFh));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<eViewType>(), eProcessView);
    // A finished page that closes ends no processing.
    QVERIFY(page.closeRequest(false));
    QCOMPARE(closed.count(), 1);
}

// While stitching (the view following the live frame) and on the finished
// mosaic: the canvas paints only the shapes that reach into its view, and
// the picture equals a full paint, also right after a shape moved.
void TestStitchView::shapesPaintAsInFull()
{
    Stitching s;
    KvStitchView page;
    page.resize(700, 500);
    page.setRunning(true);
    page.resetImage(s.canvasW(), s.canvasH());
    page.setProcessor(&s.processor);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    KvStitchWidget* canvas = page.canvas();
    int dummy = 1;
    page.showStitchImage(&dummy, s.canvasW(), s.canvasH(), kFw, kFh, s.x, s.y, eStitchPlaced, 0.5f, true, false);
    const std::vector<uchar> live = cameraFrame(texturedFrame(0));
    page.updateFrame(live.data(), kFw, kFh);

    auto check = [&](KvShape* line) {
        canvas->grab(); // layouts kept from here on
        const kvtest::TwoPaints first = kvtest::paintBothWays(canvas);
        QCOMPARE(first.kept, first.full);
        QList<QPointF> moved = line->points();
        moved[1] += QPointF(14, 11);
        page.measureManager()->setShapePoints(line, moved);
        const kvtest::TwoPaints second = kvtest::paintBothWays(canvas);
        QCOMPARE(second.kept, second.full);
        QVERIFY(second.kept != first.kept);
    };

    QRandomGenerator rng(6);
    const QSizeF mosaic(s.canvasW(), s.canvasH());
    QList<KvShape*> shapes = kvtest::spreadShapes(mosaic, 120, 31);
    KvShape* onFrame = kvtest::makeShape(eShapeArbLine, QRectF(s.x, s.y, kFw, kFh), 2, &rng);
    shapes << onFrame;
    page.measureManager()->setShapes(shapes);
    check(onFrame);
    if (QTest::currentTestFailed())
        return;

    // The finished mosaic (the one frame) at zoom 5, partly in view.
    page.setRunning(false);
    QCOMPARE(page.imageSize(), QSize(kFw, kFh));
    page.setScale(5.0);
    shapes = kvtest::spreadShapes(QSizeF(kFw, kFh), 60, 32);
    KvShape* inMiddle = kvtest::makeShape(eShapeArbLine, QRectF(60, 40, 40, 40), 2, &rng);
    shapes << inMiddle;
    page.measureManager()->setShapes(shapes);
    check(inMiddle);
}

QTEST_MAIN(TestStitchView)
#include "tst_stitchview.moc"
