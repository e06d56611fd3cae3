// The camera's quick save writes the live page as the page's own save does:
// in burn mode the shapes go into the pixels with the watermark over them
// and the live page keeps its shapes; in layer mode they go into the block.
#include <QtTest>

#include <QUndoStack>

#include "camera/kvucamera.h"
#include "measure/addshapecommand.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "support_camera.h"

namespace {
const QColor kBand(255, 0, 0);
const QString kMark = QStringLiteral("WWWW 2026");
} // namespace

class TestQuickSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour\n"));
        QVERIFY(loadSimulatedSdk());
    }
    void quickSaveFollowsThePageRules_data();
    void quickSaveFollowsThePageRules();
};

void TestQuickSave::quickSaveFollowsThePageRules_data()
{
    QTest::addColumn<bool>("layer");
    QTest::newRow("burn") << false;
    QTest::newRow("layer") << true;
}

// A red band 30 pixels wide lies along the bottom of the live page, where
// its watermark is written.
void TestQuickSave::quickSaveFollowsThePageRules()
{
    QFETCH(bool, layer);
    TestCameraHost host;
    host.layer = layer;
    host.resolution = 2.0e6;
    KvVideoView page;
    page.resetImage(648, 486);
    page.setWatermark(kMark);
    host.page = &page;
    KvShape::setImageBounds(QSizeF(648, 486));
    KvMeasureManager* manager = page.measureManager();
    QVERIFY(manager);
    KvShape* band = KvMeasureManager::createShape(eShapeArbLine);
    band->setControlPoints({ QPointF(100, 456), QPointF(640, 456) });
    band->setPenColor(kBand);
    band->setPenWidth(30);
    band->setShownItems(0);
    manager->undoStack()->push(new AddShapeCommand(manager, band));

    UsbDeviceInfo info;
    QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
    KvUCamera cam(info);
    QCOMPARE(cam.open(), 0);
    cam.onCurPreviewResIndexChanged(2);
    cam.onCurSnapResIndexChanged(2);
    cam.snapToFile(true);
    QVERIFY(waitUntil([&] { return host.names.size() == 1 && QImage(host.names.at(0)).size() == QSize(648, 486); },
                      kFrameWaitMs));
    cam.close();
    QVERIFY(host.failures.isEmpty());
    const QString file = host.names.at(0);

    double stored = 0;
    const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(file, &stored);
    QCOMPARE(back.size(), layer ? 1 : 0);
    QCOMPARE(stored, layer ? 2.0e6 : 0.0);
    qDeleteAll(back);
    // The live page keeps measuring.
    QCOMPARE(manager->shapes().size(), 1);

    // Where the watermark's ink falls, learnt from the watermark alone on
    // an image of the band's colour.
    const QImage written = QImage(file).convertToFormat(QImage::Format_RGB888);
    QImage markOnly(written.size(), QImage::Format_RGB888);
    markOnly.fill(kBand);
    KvMeasureIo::instance().drawWatermark(kMark, &markOnly);
    const QRect area(300, 446, 327, 20);
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (markOnly.pixelColor(x, y) != QColor(Qt::darkGreen))
                continue;
            ++inked;
            QCOMPARE(written.pixelColor(x, y), QColor(Qt::darkGreen));
        }
    }
    QVERIFY(inked > 20);
    if (!layer) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                QCOMPARE(written.pixelColor(x, y), markOnly.pixelColor(x, y));
    }
}

QTEST_MAIN(TestQuickSave)
#include "tst_quicksave.moc"
