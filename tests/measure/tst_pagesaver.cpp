// The page saver's rules, headless: shapes burned into the pixels or kept as
// the measurement block, the watermark over burned shapes, FITS with the
// pixels only, and a still that keeps only the calibration. Written files
// are checked with exiv2 and fitsverify; their warnings fail the test.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "base/fitsreader.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpagesaver.h"
#include "measure/kvshape.h"
#include "support_measurehost.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/toolcheck.h"

Q_DECLARE_METATYPE(KvPageSaver::Shapes)
Q_DECLARE_METATYPE(KvPageSaver::Format)

namespace {
constexpr double kResolution = 2.5e6;
const QColor kLine(255, 0, 0);

// A grey 320 x 240 picture with horizontal bands of varying grey, so that
// pixels left alone are told from pixels drawn over.
QImage picture()
{
    QImage img(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y, QColor(100 + y % 50, 100 + x % 50, 120));
    return img;
}

// One red free line, 30 pixels wide, without labels, lying along the
// bottom of the picture where the watermark is written.
KvShape* bottomBand()
{
    KvShape* s = KvMeasureManager::createShape(eShapeArbLine);
    s->setControlPoints({ QPointF(40, 205), QPointF(310, 205) });
    s->setPenColor(kLine);
    s->setPenWidth(30);
    s->setShownItems(0);
    return s;
}

int countColour(const QImage& img, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

class TestPageSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installEnglishTexts();
        QVERIFY(m_dir.isValid());
    }
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    void formatByTheCallersLetterCase_data();
    void formatByTheCallersLetterCase();
    void shapesBurnedOrKeptInTheBlock_data();
    void shapesBurnedOrKeptInTheBlock();
    void watermarkLiesOverBurnedShapes();
    void fitsHoldsThePixelsOnly();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestPageSaver::formatByTheCallersLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<KvPageSaver::Format>("format");
    QTest::newRow("fits") << "a/b.fits" << true << KvPageSaver::Format::Fits;
    QTest::newRow("FITS, page") << "a/b.FITS" << true << KvPageSaver::Format::Image;
    QTest::newRow("FITS, camera") << "a/b.FITS" << false << KvPageSaver::Format::Fits;
    QTest::newRow("fits.png") << "a/b.fits.png" << false << KvPageSaver::Format::Image;
    QTest::newRow("no dot, the whole name") << "fits" << true << KvPageSaver::Format::Fits;
}

void TestPageSaver::formatByTheCallersLetterCase()
{
    QFETCH(QString, name);
    QFETCH(bool, caseSensitive);
    QFETCH(KvPageSaver::Format, format);
    QCOMPARE(KvPageSaver::formatOf(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), format);
}

void TestPageSaver::shapesBurnedOrKeptInTheBlock_data()
{
    QTest::addColumn<KvPageSaver::Shapes>("mode");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("storedShapes"); // -1: no block at all
    QTest::addColumn<bool>("burned");
    QTest::newRow("layer png") << KvPageSaver::Shapes::Layer << "png" << 2 << false;
    QTest::newRow("layer tif") << KvPageSaver::Shapes::Layer << "tif" << 2 << false;
    QTest::newRow("layer jpg") << KvPageSaver::Shapes::Layer << "jpg" << 2 << false;
    QTest::newRow("burn png") << KvPageSaver::Shapes::Burn << "png" << -1 << true;
    QTest::newRow("burn jpg") << KvPageSaver::Shapes::Burn << "jpg" << -1 << true;
    QTest::newRow("still png") << KvPageSaver::Shapes::CalibrationOnly << "png" << 0 << false;
    QTest::newRow("still jpg") << KvPageSaver::Shapes::CalibrationOnly << "jpg" << 0 << false;
    // Formats that carry no block are written without one.
    QTest::newRow("layer bmp") << KvPageSaver::Shapes::Layer << "bmp" << -1 << false;
}

// The page is calibrated at kResolution and zoomed to 2 while another page
// (uncalibrated, zoom 1) is current; a line and a rectangle lie on it.
void TestPageSaver::shapesBurnedOrKeptInTheBlock()
{
    QFETCH(KvPageSaver::Shapes, mode);
    QFETCH(QString, suffix);
    QFETCH(int, storedShapes);
    QFETCH(bool, burned);
    TestMeasureHost host;
    const QImage image = picture();
    KvShape* line = bottomBand();
    KvShape* rect = KvMeasureManager::createShape(eShapeRect);
    rect->setControlPoints({ QPointF(20, 20), QPointF(120, 90) });
    const QList<KvShape*> shapes{ line, rect };
    const QString file = path(QStringLiteral("shapes_%1.%2").arg(QTest::currentDataTag()).arg(suffix))
                             .replace(QLatin1Char(' '), QLatin1Char('_'));

    KvPageSaver saver(image, shapes, QString(), kResolution, 2.0);
    QCOMPARE(saver.save(file, KvPageSaver::Format::Image, mode), KvMeasureIo::SaveResult::Saved);
    QCOMPARE(KvShape::imageBounds(), QSizeF(640, 480));

    double stored = -1;
    const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(file, &stored);
    if (storedShapes < 0) {
        QCOMPARE(stored, -1.0);
        QVERIFY(back.isEmpty());
    } else {
        QCOMPARE(stored, kResolution);
        QCOMPARE(back.size(), storedShapes);
        QString listing;
        const QString problem =
            kvtest::toolProblem(QStringLiteral("exiv2"), { QStringLiteral("-pa"), file }, &listing);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(listing.contains(QLatin1String(KvMeasureIo::kTagKey)), qPrintable(listing));
    }
    qDeleteAll(back);

    // The page's own image is never drawn into; the burned copy is what
    // the page shows after a burn save.
    QCOMPARE(image, picture());
    QCOMPARE(saver.burnedImage() == image, !burned);
    const QImage written = QImage(file).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(written.size(), image.size());
    const QColor onLine = written.pixelColor(150, 205);
    const bool red = onLine.red() > 200 && onLine.green() < 60 && onLine.blue() < 60;
    QVERIFY2(red == burned, qPrintable(onLine.name()));
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp"))
        QCOMPARE(written, saver.burnedImage());
    qDeleteAll(shapes);
}

// The watermark's text is written over the burned band: inside the band,
// pixels of the watermark's colour show, none of the band's colour where
// the text is. Where the text falls is learnt from the watermark alone on
// an image of the band's colour.
void TestPageSaver::watermarkLiesOverBurnedShapes()
{
    TestMeasureHost host;
    const QString mark = QStringLiteral("WWWW 2026");
    KvShape* line = bottomBand();
    KvPageSaver saver(picture(), { line }, mark, 0.0, 1.0);
    const QString file = path(QStringLiteral("watermark.png"));
    QCOMPARE(saver.save(file, KvPageSaver::Format::Image, KvPageSaver::Shapes::Burn),
             KvMeasureIo::SaveResult::Saved);
    const QImage written = QImage(file).convertToFormat(QImage::Format_RGB888);

    QImage markOnly(written.size(), QImage::Format_RGB888);
    markOnly.fill(kLine);
    KvMeasureIo::instance().drawWatermark(mark, &markOnly);
    const QRect band(60, 195, 240, 20);
    const QColor ink(Qt::darkGreen);
    const int inked = countColour(markOnly, band, ink);
    QVERIFY(inked > 20);
    QCOMPARE(countColour(saver.burnedImage(), band, ink), 0);
    QCOMPARE(countColour(written, band, ink), inked);
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            QCOMPARE(written.pixelColor(x, y), markOnly.pixelColor(x, y));
    delete line;
}

// FITS gets the page's pixels as they are: no watermark, no shapes, in any
// mode; an existing file is replaced only when the caller says so.
void TestPageSaver::fitsHoldsThePixelsOnly()
{
    TestMeasureHost host;
    KvShape* line = bottomBand();
    const QImage image = picture();
    KvPageSaver saver(image, { line }, QStringLiteral("mark"), kResolution, 1.0);
    const QString file = path(QStringLiteral("page.fits"));
    QCOMPARE(saver.save(file, KvPageSaver::Format::Fits, KvPageSaver::Shapes::Burn),
             KvMeasureIo::SaveResult::Saved);
    const QString problem = kvtest::toolProblem(QStringLiteral("fitsverify"), { QStringLiteral("-q"), file });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QString error;
    const QImage back = FitsReader::read(file, &error);
    QVERIFY2(!back.isNull(), qPrintable(error));
    QCOMPARE(back.convertToFormat(QImage::Format_RGB888), image);
    QCOMPARE(saver.burnedImage(), image);

    QFile(file).resize(10);
    QCOMPARE(saver.save(file, KvPageSaver::Format::Fits, KvPageSaver::Shapes::Layer),
             KvMeasureIo::SaveResult::WriteFailed);
    QCOMPARE(QFileInfo(file).size(), qint64(10));
    QCOMPARE(saver.save(file, KvPageSaver::Format::Fits, KvPageSaver::Shapes::Layer, true),
             KvMeasureIo::SaveResult::Saved);
    QCOMPARE(FitsReader::read(file).convertToFormat(QImage::Format_RGB888), image);
    delete line;
}

QTEST_MAIN(TestPageSaver)
#include "tst_pagesaver.moc"
