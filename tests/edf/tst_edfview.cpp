// The EDF page: fused results on the canvas, live frames in the inset, the
// inset dragged between corners, stopping and saving.
#include <QtTest>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUndoStack>

#include <vector>

#include "edf/kvadditionwidget.h"
#include "edf/kvedfview.h"
#include "edf/kvedfwidget.h"
#include "edf/pyrfuser.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvviewprompt.h"
#include "tests/support/kvtestwait.h"

#include "tests/support/canvaspaint.h"
#include "tests/support/mouseinput.h"

namespace {

// A camera-style frame: 24-bit rows padded to 4 bytes, the padding filled
// with a value no pixel has, so that a copy that takes padding for pixels
// shows.
struct Frame
{
    // Bytes per row are rounded up to a multiple of 4: 101 pixels take 303 bytes and get a stride
    // of 304. These members stand before bytes because members are initialised in the order of
    // declaration.
    int w, h, stride;
    std::vector<uchar> bytes;
    Frame(int width, int height, int seed)
        : w(width), h(height), stride((24 * width + 31) / 32 * 4), bytes(size_t(stride) * height, 0xEE)
    {
        // The remainder keeps samples at 199 or less, below the padding value of 238. The seed
        // shifts the whole pattern, so frames with different seeds can be told apart.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    bytes[size_t(y) * stride + 3 * x + c] = uchar((x * 7 + y * 13 + c * 50 + seed) % 200);
    }
    QRgb pixel(int x, int y) const
    {
        const uchar* p = bytes.data() + size_t(y) * stride + 3 * x;
        return qRgb(p[0], p[1], p[2]);
    }
};

// Compares through pixel(), so each side finds its rows by its own stride and padding is left out.
// The format must match as well, which is why callers convert an image loaded from disk first.
bool sameImage(const QImage& image, const Frame& f)
{
    if (image.size() != QSize(f.w, f.h) || image.format() != QImage::Format_RGB888)
        return false;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (image.pixel(x, y) != f.pixel(x, y))
                return false;
    return true;
}

using kvtest::sendMouse;

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot named with _data first to
// fill the table for its test. Each test makes its own page, but the save name asker and the spare
// fusion buffers are reached through static functions and outlive a page.
class TestEdfView : public QObject
{
    Q_OBJECT

private slots:
    void resultGoesToCanvasAndLiveFramesToInset();
    void insetHeightFollowsFrameAspect_data();
    void insetHeightFollowsFrameAspect();
    void dragPicksCorner_data();
    void dragPicksCorner();
    void releaseAwayFromCornersKeepsInset();
    void stopHidesInsetAndSaveClearsModified();
    void closeWithSaveWritesResult();
    void closingThePageFreesTheFusionBuffers();
    void shapesPaintAsInFull_data();
    void shapesPaintAsInFull();
};

void TestEdfView::resultGoesToCanvasAndLiveFramesToInset()
{
    // Widths not divisible by 4 have padded rows on both sides.
    KvEdfView page(nullptr, ePosBottomLeft);
    page.resize(900, 700);
    // Sets the size that results must have; showEdfImage is expected to drop others.
    page.resetImage(101, 37);
    page.setRunning(true);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvEdfWidget* canvas = page.canvas();
    QVERIFY(canvas->inset()->isVisible());

    // The seeds differ by 89, so no sample is equal in both frames and a mix-up of canvas and
    // inset shows.
    const Frame live(101, 37, 1), result(101, 37, 90);
    // No stride is passed, so the page has to work out the padding from the width. Reading the
    // rows as packed would slip by one byte per row here.
    page.updateFrame(live.bytes.data(), live.w, live.h);
    QVERIFY(sameImage(canvas->inset()->image(), live));
    // A live frame never reaches the result.
    QCOMPARE(canvas->currentImage().pixel(0, 0), qRgb(171, 171, 171));

    // Pixel (0, 0) changes from the grey 171 checked above to (90, 140, 190).
    page.showEdfImage(result.bytes.data(), result.w, result.h);
    QVERIFY(sameImage(canvas->currentImage(), result));
    QVERIFY(sameImage(canvas->inset()->image(), live));

    // A result of another size than the page image is dropped.
    const Frame other(64, 48, 30);
    page.showEdfImage(other.bytes.data(), other.w, other.h);
    QVERIFY(sameImage(canvas->currentImage(), result));
    // A live frame of a new size replaces the inset image.
    page.updateFrame(other.bytes.data(), other.w, other.h);
    QVERIFY(sameImage(canvas->inset()->image(), other));
}

void TestEdfView::insetHeightFollowsFrameAspect_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("640x480") << 640 << 480;
    QTest::newRow("1920x1080") << 1920 << 1080;
    QTest::newRow("odd 333x97") << 333 << 97;
}

// The page is never shown: the inset has to take its height from updateFrame alone, without help
// from a visible layout.
void TestEdfView::insetHeightFollowsFrameAspect()
{
    QFETCH(int, w);
    QFETCH(int, h);
    KvEdfView page(nullptr, ePosBottomLeft);
    KvAdditionWidget* inset = page.canvas()->inset();
    const int insetW = inset->minimumWidth();
    QVERIFY(insetW > 0);
    // Equal minimum and maximum mean a fixed width, so only the height can follow the frame.
    QCOMPARE(inset->maximumWidth(), insetW);
    const Frame f(w, h, 3);
    page.updateFrame(f.bytes.data(), w, h);
    // Multiplied before dividing, and rounded down. For an inset 300 wide, 1920x1080 gives 168 and
    // 333x97 gives 87.
    QCOMPARE(inset->height(), int(qint64(insetW) * h / w));
    // A check against a plain number, which does not share the formula above. It holds only for a
    // width of 300 and is skipped for another.
    if (insetW == 300 && w == 640)
        QCOMPARE(inset->height(), 225);
}

// The test only asks whether fx and fy are zero: 0 means left or top, any other value right or
// bottom.
void TestEdfView::dragPicksCorner_data()
{
    QTest::addColumn<int>("fx"); // target as a fraction of the canvas, in tenths
    QTest::addColumn<int>("fy");
    QTest::addColumn<int>("corner");
    QTest::newRow("top-left") << 0 << 0 << int(ePosTopLeft);
    QTest::newRow("top-right") << 10 << 0 << int(ePosTopRight);
    QTest::newRow("bottom-left") << 0 << 10 << int(ePosBottomLeft);
    QTest::newRow("bottom-right") << 10 << 10 << int(ePosBottomRight);
}

void TestEdfView::dragPicksCorner()
{
    QFETCH(int, fx);
    QFETCH(int, fy);
    QFETCH(int, corner);

    // Start from the corner diagonally opposite the target.
    const ePOS start = corner == ePosTopLeft ? ePosBottomRight
        : corner == ePosTopRight              ? ePosBottomLeft
        : corner == ePosBottomLeft            ? ePosTopRight
                                              : ePosTopLeft;
    KvEdfView page(nullptr, start);
    page.resize(1000, 800);
    page.resetImage(640, 480);
    page.setRunning(true);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvEdfWidget* canvas = page.canvas();
    KvAdditionWidget* inset = canvas->inset();
    const Frame f(640, 480, 5);
    page.updateFrame(f.bytes.data(), 640, 480);
    // Lets pending layout work finish, because the sizes read below depend on the height the live
    // frame gave the inset.
    QApplication::processEvents();
    QCOMPARE(int(canvas->insetCorner()), int(start));

    const QSize W = canvas->size();
    const QSize s = inset->size();
    // A point well inside the target corner's rectangle.
    const QPoint target(fx ? W.width() - s.width() / 2 : s.width() / 2,
                        fy ? W.height() - s.height() / 2 : s.height() / 2);
    // The preview and the final place are both flush with the canvas edges. For a canvas of 1000
    // by 800 and an inset of 300 by 225, the bottom right target is (850, 688) and this rectangle
    // starts at (700, 575).
    const QRect expected(fx ? W.width() - s.width() : 0, fy ? W.height() - s.height() : 0, s.width(), s.height());

    // Created after the set-up, so that only signals from the drag are counted.
    QSignalSpy did(inset, &KvAdditionWidget::regionDidChange);
    const QPoint grab = inset->rect().center();
    sendMouse(inset, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(inset->cursor().shape(), Qt::ClosedHandCursor);
    // A move has no button of its own and reports the left one as held. The target is in canvas
    // coordinates and mouse positions are the inset's own, hence the mapping, done anew for each
    // event.
    sendMouse(inset, QEvent::MouseMove, inset->mapFromParent(target), Qt::NoButton, Qt::LeftButton);
    // The corner is previewed while the button is still down; the inset itself moves only after
    // the release.
    QCOMPARE(canvas->preview(), expected);
    sendMouse(inset, QEvent::MouseButtonRelease, inset->mapFromParent(target), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(inset->cursor().shape(), Qt::OpenHandCursor);

    // One drag must report one change, by which time inset and canvas agree on the corner and the
    // preview is gone.
    QCOMPARE(did.count(), 1);
    QCOMPARE(int(inset->corner()), corner);
    QCOMPARE(int(canvas->insetCorner()), corner);
    QVERIFY(canvas->preview().isNull());
    // The layout has moved the inset into that corner.
    canvas->layout()->activate();
    QCOMPARE(inset->geometry(), expected);
}

// Two gestures that must not move the inset: a click in place, and a drag that passes a corner but
// ends in the middle.
void TestEdfView::releaseAwayFromCornersKeepsInset()
{
    KvEdfView page(nullptr, ePosBottomLeft);
    page.resize(1000, 800);
    page.resetImage(640, 480);
    page.setRunning(true);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    KvEdfWidget* canvas = page.canvas();
    KvAdditionWidget* inset = canvas->inset();
    const Frame f(640, 480, 5);
    page.updateFrame(f.bytes.data(), 640, 480);
    // Settles the layout before the reference geometry is taken; otherwise a late layout pass
    // could look like a move.
    canvas->layout()->activate();
    const QRect before = inset->geometry();

    QSignalSpy did(inset, &KvAdditionWidget::regionDidChange);
    // A click without a drag leaves the inset where it is.
    sendMouse(inset, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(inset, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    canvas->layout()->activate();
    QCOMPARE(inset->geometry(), before);

    // Signals of the click are not judged, only those of the drag that follows.
    did.clear();
    const QPoint topRight(canvas->width() - 10, 10);
    const QPoint middle(canvas->width() / 2, canvas->height() / 2);
    sendMouse(inset, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendMouse(inset, QEvent::MouseMove, inset->mapFromParent(topRight), Qt::NoButton, Qt::LeftButton);
    // Kept to compare after the release: going over the corner sets a preview, and leaving it for
    // the middle does not replace it.
    const QRect shown = canvas->preview();
    QVERIFY(shown.contains(topRight));
    sendMouse(inset, QEvent::MouseMove, inset->mapFromParent(middle), Qt::NoButton, Qt::LeftButton);
    // Away from the corners the inset holds no corner, so the release has nothing to report and
    // the layout keeps the old place.
    QCOMPARE(int(inset->corner()), int(ePosNone));
    sendMouse(inset, QEvent::MouseButtonRelease, inset->mapFromParent(middle), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(did.count(), 0);
    QCOMPARE(canvas->preview(), shown);
    canvas->layout()->activate();
    QCOMPARE(inset->geometry(), before);
}

void TestEdfView::stopHidesInsetAndSaveClearsModified()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KvEdfView page(nullptr, ePosBottomLeft);
    page.resize(800, 600);
    // 99 pixels take 297 bytes in rows of 300, so saving is tested with padded input too.
    page.resetImage(99, 61);
    page.setRunning(true);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    const Frame result(99, 61, 40);
    page.showEdfImage(result.bytes.data(), result.w, result.h);
    QVERIFY(page.isModified());

    // Stopping hides the inset, leaves nothing to undo and makes the page an ordinary process
    // view, but keeps the result for the save below.
    page.setRunning(false);
    QVERIFY(!page.canvas()->inset()->isVisible());
    QVERIFY(!page.canvas()->undoStack()->canUndo());
    QCOMPARE(page.viewType(), eProcessView);

    const QString path = dir.filePath(QStringLiteral("edf.png"));
    QVERIFY(page.saveImage(path, true));
    QVERIFY(!page.isModified());
    QImage back(path);
    // PNG is lossless, so the pixels must match exactly. The conversion is needed because the
    // reader chooses the format of the loaded image.
    QVERIFY(sameImage(back.convertToFormat(QImage::Format_RGB888), result));

    // A failed save leaves the page modified.
    KvEdfView other(nullptr, ePosBottomLeft);
    other.resetImage(10, 10);
    // The temporary folder is new and has no such subfolder, so the file cannot be created.
    QVERIFY(!other.saveImage(dir.filePath(QStringLiteral("no/such/folder/x.png")), true));
    QVERIFY(other.isModified());

    // A page that was stopped and saved can be started again, and its inset comes back.
    page.setRunning(true);
    QVERIFY(page.canvas()->inset()->isVisible());
}

void TestEdfView::closeWithSaveWritesResult()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("closed.png"));
    // Answers in place of the save dialog, so that the test runs without a user. It stays set for
    // later pages until it is replaced.
    KvViewPrompt::setSaveNameAsker([path](QWidget*, const QString&, const QString&, const QString&) { return path; });
    {
        KvEdfView page(nullptr, ePosBottomLeft);
        page.resetImage(45, 33);
        page.setRunning(true);
        const Frame result(45, 33, 70);
        page.showEdfImage(result.bytes.data(), result.w, result.h);
        // Called while the page is still running: the close has to stop it as well as write the
        // file.
        QVERIFY(page.closeRequest(true));
        QVERIFY(!page.isRunning());
        QVERIFY(sameImage(QImage(path).convertToFormat(QImage::Format_RGB888), result));
    }
    // A cancelled save dialog keeps the page.
    KvViewPrompt::setSaveNameAsker([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    KvEdfView page(nullptr, ePosBottomLeft);
    page.resetImage(8, 8);
    QVERIFY(!page.closeRequest(true));
    // Takes the answer away again so that it does not reach tests that run later.
    KvViewPrompt::setSaveNameAsker(nullptr);
}

void TestEdfView::closingThePageFreesTheFusionBuffers()
{
    // On the heap, so that the page can be destroyed between the two checks. It exists before the
    // fuser and takes no part in the fusion.
    auto* page = new KvEdfView(nullptr, ePOS(0));
    {
        // A series that ends leaves its buffers for the next one.
        cv::Mat frame(64, 96, CV_8UC3, cv::Scalar(40, 120, 200));
        cv::Mat out;
        // The buffers become spare when the fuser is destroyed at the end of this block.
        CPyrFuser fuser(eEdfPyramidMax);
        fuser.reset(frame);
        fuser.fuse(frame, out);
    }
    // Without this check the last one would also pass if no buffers had been kept at all.
    QVERIFY(CPyrFuser::hasSpare());
    delete page;
    QVERIFY(!CPyrFuser::hasSpare());
}

void TestEdfView::shapesPaintAsInFull_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    // An empty rectangle stands for no particular strip; the test then also expects the moved
    // shape to show.
    QTest::addColumn<QRect>("exposed");
    QTest::newRow("full zoom") << 1.0 << QPoint(0, 0) << QRect();
    QTest::newRow("zoom 2 at a corner") << 2.0 << QPoint(-700, -500) << QRect();
    QTest::newRow("zoomed out") << 0.3 << QPoint(0, 0) << QRect();
    QTest::newRow("a strip exposed") << 1.0 << QPoint(200, 100) << QRect(100, 0, 50, 400);
}

// On the running EDF page with its live inset and a corner previewed: the
// canvas paints only the shapes that reach into the exposed area, and the
// picture equals a full paint, also right after a shape moved.
void TestEdfView::shapesPaintAsInFull()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, exposed);
    const QSize image(1600, 1200);
    KvEdfView page(nullptr, ePosTopRight);
    page.resize(700, 500);
    page.resetImage(image.width(), image.height());
    page.setRunning(true);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, kvtest::kWaitMs));
    const Frame result(image.width(), image.height(), 40), live(320, 240, 7);
    page.showEdfImage(result.bytes.data(), result.w, result.h);
    page.updateFrame(live.bytes.data(), live.w, live.h);
    KvEdfWidget* canvas = page.canvas();
    // Asks for a corner preview directly, without a drag, so that it is part of both paints.
    canvas->onAdditionRegionWillChange(QRect(0, 0, 200, 150));

    KvMeasureManager* manager = page.measureManager();
    QList<KvShape*> shapes = kvtest::spreadShapes(QSizeF(image), 120, 21);
    // A fixed seed, so that every run draws the same line.
    QRandomGenerator rng(4);
    // One in the middle of the view, wherever it is.
    const QPointF middle = QPointF(799, 599) + QPointF(scroll);
    KvShape* line = kvtest::makeShape(eShapeArbLine, QRectF(middle - QPointF(40, 30), QSizeF(80, 60)), 2, &rng);
    shapes << line;
    manager->setShapes(shapes);
    page.setScale(zoom);
    page.setHorizontalOffset(scroll.x());
    page.setVerticalOffset(scroll.y());

    canvas->grab(); // layouts kept from here on
    const kvtest::TwoPaints first = kvtest::paintBothWays(canvas, exposed);
    // Compares the paint limited to the shapes in reach with the full one, before any shape has
    // moved.
    QCOMPARE(first.kept, first.full);

    // A copy is changed and handed back through the manager, the path by which the canvas can
    // learn of the move.
    QList<QPointF> moved = line->points();
    moved[1] += QPointF(15, -12);
    manager->setShapePoints(line, moved);
    const kvtest::TwoPaints second = kvtest::paintBothWays(canvas, exposed);
    QCOMPARE(second.kept, second.full);
    // Guards against two paints that agree only because neither shows the move. With just a strip
    // exposed the line may lie outside it, so the pictures need not differ.
    if (exposed.isEmpty())
        QVERIFY(second.kept != first.kept);
    page.setRunning(false);
}

// Provides main() with a QApplication, which widgets need. The class with Q_OBJECT is declared in
// this source file, so its moc output has to be included below it.
QTEST_MAIN(TestEdfView)
#include "tst_edfview.moc"
