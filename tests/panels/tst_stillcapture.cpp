/*
 * Runs the main window against a simulated camera and checks what a captured still carries over
 * from the live page: image size, shapes, watermark and calibration. The program is set up once,
 * while each test gets a new window with one calibration in force. A capture test opens the
 * camera, sets the still resolution, draws on the live page and only then captures, because the
 * new page is compared with what the live page held at that moment.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

// Stills of the simulated colour camera opened as new image pages.
class TestStillCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stillAtPreviewResolutionTakesShapesAndWatermark();
    void stillAtOtherResolutionMeasuresTheSameLength();
    void nothingWithoutCamera();

private:
    bool openColour();
    // Draws a line between a and b on the page's canvas; the shape made.
    static KvShape* drawLine(KvView* page, const QPointF& a, const QPointF& b);
    // Captures one still and waits for its page (null when none came).
    KvView* captureStill();

    // Lives as long as the test object, so the simulator's config file stays on disk through all
    // tests.
    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
    // Pixels per metre of the magnification in force.
    static constexpr double kPixelsPerMetre = 2.5e6;
};

void TestStillCapture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(
        m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n[kvvideoinput]\ndevices = none\n"));
    kvtest::setUpProgram();
}

void TestStillCapture::init()
{
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
    // Magnification index 1 puts the list's only entry in force. At 2.5e6 pixels per metre one
    // pixel is 0.4 µm.
    m_window->settings().calibrations = { Calibration{ QStringLiteral("10X"), kPixelsPerMetre, 0 } };
    m_window->setMagnifyIndex(1);
}

void TestStillCapture::cleanup()
{
    kvtest::closeWindow(m_window);
}

bool TestStillCapture::openColour()
{
    const QList<KVCamList> entries = m_window->ctrlPanel()->camListPanel()->entries();
    if (entries.isEmpty() || entries.first().kind != eCameraUsb)
        return false;
    // A message box counts as failure even if the camera ends up open.
    const QStringList boxes =
        kvtest::closeModalsDuring([&] { m_window->ctrlPanel()->onCamClicked(entries.first()); });
    return boxes.isEmpty() && m_window->ctrlPanel()->isCameraOpen();
}

KvShape* TestStillCapture::drawLine(KvView* page, const QPointF& a, const QPointF& b)
{
    KvMeasureManager* m = page->measureManager();
    if (!m)
        return nullptr;
    KvShape* line = KvMeasureManager::createShape(eShapeArbLine);
    line->setControlPoints({ a, b });
    // Inserting at shapeCount() appends the line after the existing shapes.
    m->insertShape(line, m->shapeCount());
    return line;
}

KvView* TestStillCapture::captureStill()
{
    KvTabWidget* tabs = m_window->tabWidget();
    // Counted before the request, so that a page opened during the call itself is noticed too. The
    // still is then taken from the last tab, not from the current page, which remains the live
    // one.
    const int before = tabs->count();
    m_window->ctrlPanel()->onCaptureStill();
    if (!QTest::qWaitFor([&] { return tabs->count() > before; }, kvtest::kFrameWaitMs))
        return nullptr;
    return qobject_cast<KvView*>(tabs->widget(tabs->count() - 1));
}

void TestStillCapture::stillAtPreviewResolutionTakesShapesAndWatermark()
{
    QVERIFY(openColour());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    KvView* live = m_window->currentPage();
    QVERIFY(live && live->viewType() == eVideoView);
    // The camera keeps its resolutions from an earlier session: choose.
    const CameraParam& p = camera->currentParams();
    // With equal resolutions the still has the live frame's pixel grid, so shapes can be copied
    // point for point and the calibration needs no scaling.
    camera->onCurSnapResIndexChanged(int(p[CameraParam::PreviewResolution].value));
    QCOMPARE(p[CameraParam::SnapResolution].value, p[CameraParam::PreviewResolution].value);

    KvShape* original = drawLine(live, QPointF(100, 120), QPointF(700, 420));
    QVERIFY(original);
    // The place markers must arrive unchanged; using the text as a format string would alter them.
    live->setWatermark(QStringLiteral("Sample 7 %1 %s"));

    KvView* still = captureStill();
    QVERIFY(still);
    QCOMPARE(still->viewType(), eImageView);
    QCOMPARE(still->imageSize(), camera->frameSize());
    // The still opens beside the live page, which stays current.
    QCOMPARE(m_window->currentPage(), live);
    QCOMPARE(still->watermark(), QStringLiteral("Sample 7 %1 %s"));

    KvMeasureManager* m = still->measureManager();
    QVERIFY(m);
    QCOMPARE(m->resolution(), kPixelsPerMetre);
    QCOMPARE(m->shapeCount(), 1);
    KvShape* copy = m->shapeAt(0);
    QVERIFY(copy != original); // a copy of its own, not shared with the live page
    QCOMPARE(copy->type(), int(eShapeArbLine));
    QCOMPARE(copy->points(), original->points());

    // The pages' shapes are independent: removing the copy leaves the live one.
    m->removeShape(copy);
    // After removeShape() the shape belongs to the caller, who has to delete it.
    delete copy;
    QCOMPARE(live->measureManager()->shapeCount(), 1);
}

void TestStillCapture::stillAtOtherResolutionMeasuresTheSameLength()
{
    QVERIFY(openColour());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    KvView* live = m_window->currentPage();
    QVERIFY(live && live->viewType() == eVideoView);
    const QSize liveSize = camera->frameSize();
    const int preview = int(camera->currentParams()[CameraParam::PreviewResolution].value);
    // Picks an index that differs from the preview's: preview 0 gives 1, any other gives 0. A
    // camera with a single resolution fails the next check.
    const int snap = preview == 0 ? 1 : 0;
    QVERIFY(snap < camera->resolutions().size());
    camera->onCurSnapResIndexChanged(snap);
    QCOMPARE(int(camera->currentParams()[CameraParam::SnapResolution].value), snap);

    // 800 across and 600 down make 1000 pixels, or 0.4 mm at 2.5e6 pixels per metre.
    const QPointF a(200, 150), b(1000, 750);
    KvShape* liveLine = drawLine(live, a, b);
    QVERIFY(liveLine);
    live->setWatermark(QStringLiteral("Slide 3"));

    KvView* still = captureStill();
    QVERIFY(still);
    const QSize stillSize = still->imageSize();
    QCOMPARE(stillSize, camera->resolutions().at(snap));
    QVERIFY(stillSize != liveSize);
    QCOMPARE(still->watermark(), QStringLiteral("Slide 3"));

    KvMeasureManager* m = still->measureManager();
    QVERIFY(m);
    QCOMPARE(m->shapeCount(), 0); // shapes of other pixels would lie elsewhere
    QCOMPARE(m->resolution(), kPixelsPerMetre * camera->stillCalibrationFactor());

    // The same feature, in the still's pixels, has the same physical length.
    const double scale = double(stillSize.width()) / liveSize.width();
    // Both axes use the width ratio, so the line's pixel length grows by exactly that factor. The
    // lengths in metres agree only if stillCalibrationFactor() equals it too: at half the width,
    // 500 pixels at 1.25e6 per metre are again 0.4 mm.
    KvShape* stillLine = drawLine(still, a * scale, b * scale);
    QVERIFY(stillLine);
    const double liveMetres = liveLine->length() / m_window->currentCalibration().resolution;
    const double stillMetres = stillLine->length() / m->resolution();
    // The tolerance is relative, about 4e-13 m here, and absorbs only floating-point rounding.
    QVERIFY2(qAbs(stillMetres - liveMetres) < 1e-9 * liveMetres,
             qPrintable(QStringLiteral("%1 m on the still, %2 m live").arg(stillMetres).arg(liveMetres)));
}

void TestStillCapture::nothingWithoutCamera()
{
    // A valid image, so only the absent camera can be the reason that no page opens.
    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(Qt::gray);
    m_window->ctrlPanel()->onCaptureStill();
    m_window->ctrlPanel()->onImageCaptured(img);
    QCOMPARE(m_window->tabWidget()->count(), 0);

    // With the camera open, a null still is dropped as well.
    QVERIFY(openColour());
    m_window->ctrlPanel()->onImageCaptured(QImage());
    // The one page is the camera's live page.
    QCOMPARE(m_window->tabWidget()->count(), 1);
}

QTEST_MAIN(TestStillCapture)
#include "tst_stillcapture.moc"
