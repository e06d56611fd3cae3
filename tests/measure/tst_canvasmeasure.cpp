// The canvas with its measurement manager: mouse input reaches the manager
// in image pixels, the page follows the undo stack, and saving in layer and
// burn mode keeps or draws in the shapes.
#include <QtTest>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUndoStack>

#include "measure/kvauxrect.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "measure/kvviewprompt.h"
#include "tests/support/mouseinput.h"

namespace {
using kvtest::clickAt;
using kvtest::sendMouse;

// A free line drawn on the canvas by two clicks with a move between.
void drawLine(QWidget* canvas, const QPoint& from, const QPoint& to)
{
    // Points are widget pixels. The move holds no button: the line is made by two separate clicks,
    // not by a drag.
    clickAt(canvas, from);
    sendMouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    clickAt(canvas, to);
}

QImage plain(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(40, 40, 40));
    return img;
}
} // namespace

class TestCanvasMeasure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mouseDrawsInImagePixels();
    void layerSaveKeepsShapesInTheFile();
    void burnSaveDrawsShapesIntoThePixels();
    void failedBurnSaveKeepsTheShapes();
    void rectanglePressSelectsTheSelectTool();
    void shapeInProgressKeepsThePress();
    void paintSetsTheShapeOffset();
    void closingPageSendsNothingOnTheWay();

private:
    QTemporaryDir* m_dir = nullptr;
    QStringList m_names;
};

// Replaces the prompts with canned answers, so that no dialog waits for input. A save takes the
// next name from m_names and gets an empty string when the list has run out.
void TestCanvasMeasure::init()
{
    m_dir = new QTemporaryDir;
    m_names.clear();
    KvViewPrompt::setSaveNameAsker([this](QWidget*, const QString&, const QString&, const QString&) {
        return m_names.isEmpty() ? QString() : m_names.takeFirst();
    });
    KvViewPrompt::setAsker([](QWidget*, const QString&, int, int) { return 0x80; });
}

// The name asker captures this object, so it is taken out before the object can go. Deleting the
// QTemporaryDir removes the saved files with it.
void TestCanvasMeasure::cleanup()
{
    KvViewPrompt::setSaveNameAsker({});
    KvViewPrompt::setAsker({});
    delete m_dir;
}

void TestCanvasMeasure::mouseDrawsInImagePixels()
{
    KvImageView page(false);
    KvPresentWidget* canvas = page.canvas();
    // The fixed size keeps the page from resizing the canvas when shown, so its centre stays at
    // (100, 100).
    canvas->setFixedSize(201, 201);
    page.resize(260, 260);
    page.show();
    page.setImage(plain(400, 300));
    // The value works as a percentage here: the checks below fit a scale of 2.
    page.setScaleIndex(200);
    page.setHorizontalOffset(10);
    page.setVerticalOffset(-5);
    QSignalSpy undo(&page, &KvView::canUndoChanged);
    QVERIFY(!page.isModified());

    KvMeasureManager* manager = page.measureManager();
    QVERIFY(manager);
    manager->setTool(eToolArbLine);
    // Widget centre (100, 100) shows image point (199 + 10, 149 - 5).
    drawLine(canvas, QPoint(100, 100), QPoint(140, 120));
    QCOMPARE(manager->shapeCount(), 1);
    const KvShape* line = manager->shapeAt(0);
    QCOMPARE(line->pointCount(), 2);
    QCOMPARE(line->points().at(0), QPointF(209, 144));
    // 209 + (140 - 100) / 2 = 229 and 144 + (120 - 100) / 2 = 154.
    QCOMPARE(line->points().at(1), QPointF(229, 154));
    QVERIFY(page.isModified());
    QCOMPARE(undo.count(), 1);
    QCOMPARE(undo.at(0).at(0).toBool(), true);

    // Undoing the only step returns the stack to its clean state, and isModified() follows it.
    manager->undoStack()->undo();
    QVERIFY(!page.isModified());
}

// The second argument of saveTo() selects the mode: true stores the shapes as data beside the
// pixels, false draws them in. On success the bare file name is returned.
void TestCanvasMeasure::layerSaveKeepsShapesInTheFile()
{
    KvImageView page(true);
    page.canvas()->resize(300, 200);
    page.setImage(plain(300, 200));
    KvMeasureManager* manager = page.measureManager();
    manager->setTool(eToolArbLine);
    drawLine(page.canvas(), QPoint(50, 50), QPoint(200, 120));
    QCOMPARE(manager->shapeCount(), 1);

    const QString path = m_dir->filePath("layer.png");
    m_names << path;
    QCOMPARE(page.saveTo(false, true), QStringLiteral("layer.png"));
    QVERIFY(!page.isModified());
    QCOMPARE(manager->shapeCount(), 1);
    double resolution = -1;
    const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &resolution);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.at(0)->points(), manager->shapeAt(0)->points());
    // readFromFile() hands over the shapes, so the caller deletes them.
    qDeleteAll(back);
    // The pixels are the image's own: no line in them.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB888), plain(300, 200));
}

void TestCanvasMeasure::burnSaveDrawsShapesIntoThePixels()
{
    KvImageView page(true);
    page.canvas()->resize(300, 200);
    page.setImage(plain(300, 200));
    KvMeasureManager* manager = page.measureManager();
    manager->setTool(eToolHLine);
    // A horizontal line across the middle row of the image.
    drawLine(page.canvas(), QPoint(40, 99), QPoint(260, 99));
    QCOMPARE(manager->shapeCount(), 1);
    // Taken from the shape and not from the clicked 99, so the check does not depend on how the
    // widget row maps to an image row.
    const int row = int(manager->shapeAt(0)->points().at(0).y());

    const QString path = m_dir->filePath("burn.png");
    m_names << path;
    QCOMPARE(page.saveTo(false, false), QStringLiteral("burn.png"));
    QCOMPARE(manager->shapeCount(), 0);
    QVERIFY(!page.isModified());
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB888);
    // Columns 60 to 239 lie well within the line from 40 to 260, away from its ends. More than 150
    // of these 180 must differ, which leaves some slack.
    int changed = 0;
    for (int x = 60; x < 240; ++x)
        if (saved.pixel(x, row) != qRgb(40, 40, 40))
            ++changed;
    QVERIFY2(changed > 150, qPrintable(QString::number(changed)));
    // The page shows what the file holds.
    QCOMPARE(page.image(), saved);
}

void TestCanvasMeasure::failedBurnSaveKeepsTheShapes()
{
    KvImageView page(true);
    page.canvas()->resize(300, 200);
    page.setImage(plain(300, 200));
    KvMeasureManager* manager = page.measureManager();
    manager->setTool(eToolHLine);
    drawLine(page.canvas(), QPoint(40, 99), QPoint(260, 99));
    // The fresh directory has no folder called missing, so writing fails. The attempt must leave
    // nothing behind: the shape, the modified state and the plain pixels all stay, and an empty
    // string tells of the failure.
    m_names << m_dir->filePath("missing/burn.png");
    QCOMPARE(page.saveTo(false, false), QString());
    QCOMPARE(manager->shapeCount(), 1);
    QVERIFY(page.isModified());
    QCOMPARE(page.image(), plain(300, 200));
}

// With no shape in progress, a press on a shown rectangle goes to the rectangle. The drawing tool
// gives way to the select tool and no shape is begun, while the click reports the rectangle once.
void TestCanvasMeasure::rectanglePressSelectsTheSelectTool()
{
    KvVideoView page;
    KvPresentWidget* canvas = page.canvas();
    canvas->resize(399, 299); // widget and image pixels coincide
    page.resetImage(399, 299);
    KvMeasureManager* manager = page.measureManager();
    manager->setTool(eToolArbLine);
    page.setAuxRect(eAuxRectWhiteBalance, QRect(QPoint(100, 100), QPoint(200, 200)));
    page.setAuxRectVisible(eAuxRectWhiteBalance, false);
    QSignalSpy fini(&page, &KvVideoView::auxRectChangedFini);
    sendMouse(canvas, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    clickAt(canvas, QPoint(150, 150));
    QCOMPARE(manager->tool(), eToolSelect);
    QVERIFY(!manager->currentShape());
    QCOMPARE(manager->shapeCount(), 0);
    QCOMPARE(fini.count(), 1);
}

// The reverse of rectanglePressSelectsTheSelectTool: after the first click the shape owns the
// mouse until it is finished, so the second click at (150, 150) becomes its end point although it
// lies in the rectangle.
void TestCanvasMeasure::shapeInProgressKeepsThePress()
{
    KvVideoView page;
    KvPresentWidget* canvas = page.canvas();
    canvas->resize(399, 299);
    page.resetImage(399, 299);
    KvMeasureManager* manager = page.measureManager();
    page.setAuxRect(eAuxRectExposure, QRect(QPoint(100, 100), QPoint(200, 200)));
    page.setAuxRectVisible(eAuxRectExposure, false);
    QSignalSpy changed(&page, &KvVideoView::auxRectChanged);
    QSignalSpy fini(&page, &KvVideoView::auxRectChangedFini);
    // A shape drawn by successive clicks is in progress after the first.
    manager->setTool(eToolArbLine);
    clickAt(canvas, QPoint(20, 20));
    QCOMPARE(manager->creationState(), eCreationDrawing);
    // Over the rectangle, the move and the press go on building the shape.
    sendMouse(canvas, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    clickAt(canvas, QPoint(150, 150));
    QCOMPARE(manager->tool(), eToolArbLine);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(page.canvas()->auxRect(eAuxRectExposure)->rect(), QRect(QPoint(100, 100), QPoint(200, 200)));
    QCOMPARE(fini.count(), 0);
    QCOMPARE(manager->shapeCount(), 1);
    QCOMPARE(manager->shapeAt(0)->points(), QList<QPointF>({ QPointF(20, 20), QPointF(150, 150) }));
}

void TestCanvasMeasure::paintSetsTheShapeOffset()
{
    KvPresentWidget canvas(false);
    canvas.resize(120, 90);
    canvas.setImage(plain(64, 48));
    QImage target(canvas.size(), QImage::Format_RGB32);
    canvas.render(&target);
    // For an even size the centre is rounded down: (64 - 1) / 2 = 31 and (48 - 1) / 2 = 23, then
    // negated. Both values are static in KvShape and are set while the canvas paints, so render()
    // must come first.
    QCOMPARE(KvShape::paintOffset(), QPointF(-31, -23));
    QCOMPARE(KvShape::imageBounds(), QSizeF(64, 48));
}

void TestCanvasMeasure::closingPageSendsNothingOnTheWay()
{
    auto* page = new KvImageView(false);
    page->canvas()->resize(100, 100);
    page->setImage(plain(100, 100));
    page->measureManager()->setTool(eToolArbLine);
    drawLine(page->canvas(), QPoint(10, 10), QPoint(60, 60));
    QVERIFY(page->isModified());
    int undoSignals = 0;
    int messages = 0;
    // Connected only after the line is drawn, so the counters see just what the deletion sends.
    // They must stay alive until the page is gone, since the lambdas hold references to them.
    connect(page, &KvView::canUndoChanged, this, [&undoSignals](bool) { ++undoSignals; });
    connect(page, &KvView::customMeasureMsg, this, [&messages](eMMsg, int) { ++messages; });
    // The undo stack empties as the page goes; nobody hears of it from a
    // page half torn down.
    delete page;
    QCOMPARE(undoSignals, 0);
    QCOMPARE(messages, 0);
}

QTEST_MAIN(TestCanvasMeasure)
#include "tst_canvasmeasure.moc"
