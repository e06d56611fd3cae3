// Selecting and deleting over a page with more shapes than a 16-bit row
// number holds: a stored TIFF whose measurement block has 70000 lines,
// opened through the main window as the open command does.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/infotable.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "support_panels.h"
#include "tests/support/canvasmouse.h"
#include "tests/support/modals.h"
#include "tests/support/programsettings.h"

namespace {

constexpr int kLines = 70000;
constexpr int kImageWidth = 640;
constexpr int kImageHeight = 480;

// A TIFF whose block holds `lines` short free lines in rows over the image,
// none of them through the image's centre.
QString writeStoredLines(const QString& folder, int lines)
{
    const QString path = QDir(folder).filePath(QStringLiteral("lines-%1.tif").arg(lines));
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB888);
    image.fill(QColor(90, 110, 130));
    if (!image.save(path))
        return QString();
    KvShape::setImageBounds(QSizeF(kImageWidth, kImageHeight));
    QList<KvShape*> shapes;
    for (int i = 0; i < lines; ++i) {
        KvShape* line = KvMeasureManager::createShape(eShapeArbLine);
        const double x = 10 + (i % 100) * 2.0;
        const double y = 10 + (i / 100) % 200;
        line->setControlPoints({ QPointF(x, y), QPointF(x + 1, y + 1) });
        line->setName(QStringLiteral("L%1").arg(i + 1));
        shapes << line;
    }
    const bool written = KvMeasureIo::instance().writeToFile(path, 0.0, shapes);
    qDeleteAll(shapes);
    return written ? path : QString();
}

int selectedShapes(const KvMeasureManager* m)
{
    int n = 0;
    for (int i = 0; i < m->shapeCount(); ++i)
        n += m->shapeAt(i)->isSelected() ? 1 : 0;
    return n;
}

} // namespace

class TestLargeSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }
    void init() { kvtest::programSettings().clear(); }

    void selectAllAndDeleteEveryStoredLine();
};

// Ctrl+A over the image selects every one of the 70000 lines, in the
// manager and in the results table; Delete (answered with OK) then removes
// them all from the page and the table.
void TestLargeSelection::selectAllAndDeleteEveryStoredLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeStoredLines(dir.path(), kLines);
    QVERIFY(!path.isEmpty());

    MainWindow w;
    w.resize(1200, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    w.onShowImage(QFileInfo(path));
    KvView* page = w.currentPage();
    QVERIFY(page);
    KvMeasureManager* m = page->measureManager();
    QVERIFY(m);
    QCOMPARE(m->shapeCount(), kLines);
    QCOMPARE(w.measureInfo()->rowCount(), kLines);

    // The image is clicked away from every line (nothing stays selected)
    // and takes the keyboard; Ctrl+A goes to it.
    auto* canvas = page->findChild<KvPresentWidget*>();
    QVERIFY(canvas);
    kvtest::CanvasMouse(canvas).click(QPointF(kImageWidth - 20, kImageHeight - 20));
    QCOMPARE(selectedShapes(m), 0);
    QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedShapes(m), kLines);
    QCOMPARE(w.measureInfo()->selection().size(), kLines);
    QCOMPARE(w.measureInfo()->table()->selectionModel()->selectedRows().size(), kLines);

    const QStringList asked = kvtest::answerModalsDuring(
        [&] { QTest::keyClick(canvas, Qt::Key_Delete); }, textById("ids_ok"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m->shapeCount(), 0);
    QCOMPARE(w.measureInfo()->rowCount(), 0);
    QCOMPARE(w.measureInfo()->table()->rowCount(), 0);
}

QTEST_MAIN(TestLargeSelection)
#include "tst_largeselection.moc"
