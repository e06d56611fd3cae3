// The measurement block: the stored layout against hand-made fixtures,
// files of every kind that carries it, damaged blocks, and the drawing of
// watermark and burned-in shapes.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "measure/kvarbline.h"
#include "measure/kvarrow.h"
#include "measure/kvcrosshline.h"
#include "measure/kvhline.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpoint.h"
#include "measure/kvscalebar.h"
#include "measure/kvtext.h"
#include "measure/kvvline.h"
#include "support_measurehost.h"
#include "tests/support/kvtestwait.h"

namespace {
// Reads a stored block from the source tree named by KV_SOURCE_DIR. A file that cannot be opened
// gives an empty array, so several tests check for that before comparing, to tell a missing
// fixture from a wrong block.
QByteArray fixture(const char* name)
{
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/tests/measure/data/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a shape of a class known at compile time, giving the points the indexes 0, 1, 2 and so on
// in list order. The shape is allocated here and belongs to the caller, who has to delete it.
template <class T>
T* make(std::initializer_list<QPointF> pts, int width, const char* colour, QPointF label = QPointF())
{
    T* s = new T();
    int i = 0;
    for (const QPointF& p : pts)
        s->setPoint(i++, p);
    s->setPenWidth(width);
    s->setPenColor(QColor(colour));
    s->setLabelOffset(label);
    return s;
}

// The shapes of block_lines_point.bin (see make_fixtures.py there).
QList<KvShape*> fixtureShapes()
{
    QList<KvShape*> s;
    // The fractions are deliberate input for the truncation checks: readFixture expects (10.9,
    // 20.2) back as (10, 20) and the label offset (3.7, -4.2) as (3, -4).
    s << make<KvArbLine>({QPointF(10.9, 20.2), QPointF(100.5, 50.7)}, 2, "red", QPointF(3.7, -4.2));
    s << make<KvHLine>({QPointF(5, 60), QPointF(200, 60)}, 0, "pink");
    s << make<KvCrossHLine>({QPointF(0, 30), QPointF(640, 30)}, 0, "red"); // never stored
    s << make<KvVLine>({QPointF(-7.5, 10), QPointF(-7.5, 90)}, 1, "deeppink");
    s << make<KvArrow>({QPointF(0, 0), QPointF(100, 0)}, 3, "brown");
    s << make<KvPoint>({QPointF(320.99, 240.01)}, 0, "green", QPointF(-12, 8));
    return s;
}

// Does the same as make, but picks the class at run time through the manager's createShape, so the
// list below can name kinds by their type number. The caller owns the result.
KvShape* kind(int type, const QList<QPointF>& pts, int width, QColor colour, QPointF label = QPointF())
{
    KvShape* s = KvMeasureManager::createShape(type);
    for (int i = 0; i < pts.size(); ++i)
        s->setPoint(i, pts[i]);
    s->setPenWidth(width);
    s->setPenColor(colour);
    s->setLabelOffset(label);
    return s;
}

// The shapes of block_every_kind.bin (see make_fixtures.py there).
QList<KvShape*> everyKindShapes()
{
    const QColor blue(0, 0, 255), green(0, 128, 0), orange(255, 165, 0), grey(128, 128, 128);
    QList<KvShape*> s;
    s << kind(eShapeRect, {{10, 20}, {100, 50}}, 1, blue);
    s << kind(eShapeEllipse, {{30, 40}, {230, 140}}, 2, green, QPointF(5.5, 6.9));
    // From here on the points are whole numbers. The block stores truncated coordinates, so whole
    // ones let compareShapes ask for equal points after reading back.
    s << kind(eShapePolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, orange);
    s << kind(eShapeCurve, {{0, 0}, {3, 4}, {3, 10}}, 1, grey);
    s << kind(eShapeAngle, {{10, 0}, {0, 0}, {0, 10}}, 1, blue);
    s << kind(eShape4PtAngle, {{0, 0}, {100, 0}, {30, 50}, {30, 150}}, 1, blue);
    s << kind(eShapeParallel, {{0, 0}, {100, 0}, {0, 50}, {80, 50}}, 2, green);
    s << kind(eShapeTwoParallels, {{0, 0}, {100, 0}, {0, 10}, {100, 10}, {0, 30}, {100, 30}, {0, 50}, {100, 50}}, 1,
              orange);
    s << kind(eShapeVertical, {{0, 0}, {100, 0}, {50, 70}}, 1, grey);
    s << kind(eShape4PtVertical, {{0, 0}, {100, 0}, {40, 0}, {40, 60}}, 3, blue);
    s << kind(eShapeCircle, {{150, 150}, {190, 150}}, 1, green);
    s << kind(eShape2PtCircle, {{110, 150}, {190, 150}}, 1, green);
    s << kind(eShape3PtCircle, {{110, 150}, {190, 150}, {150, 110}}, 1, green);
    s << kind(eShapeAnnulus, {{150, 150}, {170, 150}, {200, 150}}, 1, orange);
    s << kind(eShapeTwoCircles, {{100, 100}, {120, 100}, {200, 100}, {230, 100}}, 1, grey);
    // Three points on each circle: (80, 100), (120, 100) and (100, 80) lie 20 from (100, 100), and
    // the other three lie 20 from (200, 100). readEveryKind expects those two centres as derived
    // points.
    s << kind(eShape3PtTwoCircles, {{80, 100}, {120, 100}, {100, 80}, {180, 100}, {220, 100}, {200, 80}}, 1, grey);
    s << kind(eShapeArc, {{170, 150}, {150, 130}, {130, 150}}, 1, blue);
    KvShape* text = kind(eShapeText, {{10, 200}, {110, 240}}, 1, QColor(255, 255, 0));
    text->setText(QStringLiteral("abc"));
    s << text;
    KvShape* bar = kind(eShapeScaleBar, {{320, 240}}, 1, Qt::white);
    // The bar has one point, so its length cannot come from the points and is set separately;
    // readEveryKind looks for the same 200 at index 18.
    KvMeasureManager::setScaleBarLength(bar, 200);
    s << bar;
    return s;
}

// Read back as written: class, points, pen and every measured value.
void compareShapes(const QList<KvShape*>& back, const QList<KvShape*>& written)
{
    // Compared first because a failing QCOMPARE returns from this helper at once, which keeps the
    // loop from indexing past the shorter list. It leaves only the helper, not the test that
    // called it.
    QCOMPARE(back.size(), written.size());
    for (int i = 0; i < back.size(); ++i) {
        const KvShape* a = back[i];
        const KvShape* b = written[i];
        QCOMPARE(a->type(), b->type());
        QCOMPARE(a->points(), b->points());
        QCOMPARE(a->derivedPoints(), b->derivedPoints());
        QCOMPARE(a->decorPoints(), b->decorPoints());
        QCOMPARE(a->penWidth(), b->penWidth());
        QCOMPARE(a->penColor(), b->penColor());
        QCOMPARE(a->text(), b->text());
        // The measured values are compared as well as the points, so a shape that has its points
        // back but was not recalculated after reading does not pass. The label offset is left out,
        // since fractions in it are cut on writing.
        const double va[9] = {a->length(), a->angle(), a->majorAxis(), a->diameter(), a->diameter2(),
                              a->perimeter(), a->area(), a->secondDistance(), a->distance()};
        const double vb[9] = {b->length(), b->angle(), b->majorAxis(), b->diameter(), b->diameter2(),
                              b->perimeter(), b->area(), b->secondDistance(), b->distance()};
        for (int k = 0; k < 9; ++k)
            QCOMPARE(va[k], vb[k]);
    }
}

// Overwrites four bytes in place with a little-endian integer, whatever the byte order of the
// machine. Four bytes replace four, so later offsets stay valid as long as the whole field lies
// inside the array.
void putInt(QByteArray* b, int offset, qint32 v)
{
    char bytes[4];
    qToLittleEndian<qint32>(v, bytes);
    b->replace(offset, 4, bytes, 4);
}

// Body offset 0 of the block is at tag offset 52.
constexpr int kBody = 52;
// 52 + 156 = 208. The records follow one another from here, and in the lines fixture the first is
// 225 bytes long, so the second starts at 433.
constexpr int kFirstRecord = kBody + 156;

// Shortens the call for tests that need the shapes but not the skipped count. The caller owns the
// returned shapes. On a refused block res keeps the value it had, and the failure shows only
// through ok, if one was passed.
QList<KvShape*> parse(const QByteArray& value, double* res, bool* ok = nullptr)
{
    QList<KvShape*> shapes;
    const bool parsed = KvMeasureIo::parseTagValue(value, res, &shapes);
    if (ok)
        *ok = parsed;
    return shapes;
}

// Lists the metadata with the exiv2 command-line tool, so that the tag is seen by a program other
// than the reader under test. The text is empty if the tool cannot be started.
QString exivListing(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    p.waitForFinished(kvtest::kWaitMs);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
} // namespace

class TestMeasureIo : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. A failure here stops the run, so the tests can build paths in
    // m_dir without checking it again.
    void initTestCase()
    {
        installEnglishTexts();
        QVERIFY(m_dir.isValid());
    }
    // Runs before each test and each data row. The bounds are static in KvShape and shared by the
    // shapes, so they are set afresh rather than inherited from whatever ran before.
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    void goldenLinesAndPoint()
    {
        const QList<KvShape*> shapes = fixtureShapes();
        const QByteArray expected = fixture("block_lines_point.bin");
        QVERIFY(!expected.isEmpty());
        // Four records of 225 bytes (line, horizontal, vertical, arrow) and one of 201 for the
        // point, after a 156-byte header: 1257. The cross line is the sixth shape in the list and
        // adds nothing.
        QCOMPARE(KvMeasureIo::blockSize(shapes), 156 + 4 * 225 + 201);
        const QByteArray written = KvMeasureIo::buildTagValue(shapes, 4000000.0);
        QCOMPARE(written.size(), expected.size());
        // Compared as hex so that a difference is printed in readable form. The sizes are compared
        // first, which reports a missing or extra record more plainly.
        QCOMPARE(written.toHex(), expected.toHex());
        qDeleteAll(shapes);
    }

    // Every stored kind, byte for byte as laid out apart from the writer.
    void goldenEveryKind()
    {
        const QList<KvShape*> shapes = everyKindShapes();
        const QByteArray expected = fixture("block_every_kind.bin");
        QVERIFY(!expected.isEmpty());
        const QByteArray written = KvMeasureIo::buildTagValue(shapes, 4000000.0);
        QCOMPARE(written.size(), expected.size());
        QCOMPARE(written.toHex(), expected.toHex());
        qDeleteAll(shapes);
    }

    // Names stored with the shapes come back; a record of a kind the reader
    // does not know is counted, not dropped without a word.
    void namesAndUnreadRecords()
    {
        double res = 0;
        QList<KvShape*> back;
        // Starts at a count that cannot occur, so the check for 1 also shows that the parser sets
        // it.
        int skipped = -1;
        QVERIFY(KvMeasureIo::parseTagValue(fixture("block_named_unknown.bin"), &res, &back, &skipped));
        QCOMPARE(res, 4000000.0);
        QCOMPARE(skipped, 1);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0]->type(), eShapeArbLine);
        QCOMPARE(back[0]->name(), QString::fromUtf8("Edge \xc3\xa4"));
        QCOMPARE(back[1]->type(), eShapePoint);
        QVERIFY(back[1]->name().isEmpty());

        // Written names are read back, the longest that fits is cut at 63
        // units.
        back[1]->setName(QStringLiteral("P-%1").arg(QString(70, 'x')));
        // The name set above has 72 characters, "P-" and 70 times x, so 61 of the x remain after
        // the cut at 63.
        QList<KvShape*> again;
        // The block is built from the two shapes that were read, so the unknown record is not in
        // it. The argument is evaluated before the parser writes res, which lets one variable
        // serve as input and output.
        QVERIFY(KvMeasureIo::parseTagValue(KvMeasureIo::buildTagValue(back, res), &res, &again));
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0]->name(), back[0]->name());
        QCOMPARE(again[1]->name(), back[1]->name().left(63));
        qDeleteAll(back);
        qDeleteAll(again);
    }

    void readEveryKind()
    {
        double res = 0;
        const QList<KvShape*> back = parse(fixture("block_every_kind.bin"), &res);
        QCOMPARE(res, 4000000.0);
        QList<KvShape*> written = everyKindShapes();
        compareShapes(back, written);
        // The positions follow the order in everyKindShapes: 1 ellipse, 8 vertical, 15 two
        // circles, 17 text, 18 scale bar. A kind inserted into that list moves these numbers.
        QCOMPARE(back[8]->derivedPoint(0), QPointF(50, 0)); // the foot, rebuilt
        QCOMPARE(back[15]->derivedPoints(), (QList<QPointF>{{100, 100}, {200, 100}}));
        QCOMPARE(back[1]->labelOffset(), QPointF(5, 6)); // stored truncated
        QCOMPARE(back[17]->labelOffset(), QPointF(10, 200)); // a text's slot holds its corner
        QCOMPARE(back[18]->length(), 200.0);
        qDeleteAll(back);
        qDeleteAll(written);
    }

    // Qt finds a data function by the test's name with _data added, so this forwards to the suffix
    // list of fileRoundTrip and both tests cover the same formats.
    void fileRoundTripEveryKind_data() { fileRoundTrip_data(); }
    void fileRoundTripEveryKind()
    {
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath(QStringLiteral("every.") + suffix);
        QImage image(640, 480, QImage::Format_RGB888);
        image.fill(Qt::darkGray);
        QVERIFY(image.save(path, nullptr, 100));
        const QList<KvShape*> shapes = everyKindShapes();
        // The block is added to an image file that already exists, so the image has to be saved
        // first.
        QVERIFY(KvMeasureIo::instance().writeToFile(path, 4000000.0, shapes));
        double res = 0;
        const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &res);
        QCOMPARE(res, 4000000.0);
        compareShapes(back, shapes);
        QCOMPARE(QImage(path).size(), QSize(640, 480));
        qDeleteAll(shapes);
        qDeleteAll(back);
    }

    void goldenResolutionOnly()
    {
        // An empty shape list with a resolution still gives a block, made of the header without
        // records.
        QCOMPARE(KvMeasureIo::buildTagValue({}, 1000000.0).toHex(), fixture("block_resolution_only.bin").toHex());
    }

    // Text and scale-bar records against fixtures made apart from the
    // writer (make_fixtures.py), written and read.
    void goldenText()
    {
        auto* text = make<KvText>({QPointF(30.6, 40.2), QPointF(150.9, 70.4)}, 1, "blue");
        text->setText(QStringLiteral("Slide 3 \u00b5m"));
        const QByteArray expected = fixture("block_text.bin");
        QVERIFY(!expected.isEmpty());
        // The stored resolution differs from the 4000000 of the other fixtures, so a fixed value
        // in the header would not match.
        QCOMPARE(KvMeasureIo::buildTagValue({text}, 2500000.0).toHex(), expected.toHex());
        delete text;

        double res = 0;
        const QList<KvShape*> back = parse(expected, &res);
        QCOMPARE(res, 2500000.0);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0]->type(), int(eShapeText));
        QCOMPARE(back[0]->text(), QStringLiteral("Slide 3 \u00b5m"));
        // Both corners lose their fractions: (30.6, 40.2) gives (30, 40) and (150.9, 70.4) gives
        // (150, 70). The label offset below is the first corner again, although none was set.
        QCOMPARE(back[0]->points(), QList<QPointF>({QPointF(30, 40), QPointF(150, 70)}));
        QCOMPARE(back[0]->penColor(), QColor(0, 0, 255));
        QCOMPARE(back[0]->labelOffset(), QPointF(30, 40));
        qDeleteAll(back);
    }

    void goldenScaleBar_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<double>("pixelsBack");
        // The same bar of 120.7 pixels is stored in two ways. With a resolution the fraction
        // survives the trip; with resolution 0 there is no unit to convert to and 120 comes back.
        QTest::newRow("in metres") << "block_scalebar.bin" << 1000000.0 << 120.7;
        QTest::newRow("in pixels") << "block_scalebar_pixels.bin" << 0.0 << 120.0;
    }
    void goldenScaleBar()
    {
        QFETCH(QString, file);
        QFETCH(double, resolution);
        QFETCH(double, pixelsBack);
        auto* bar = make<KvScaleBar>({QPointF(320.5, 240.2)}, 2, "red", QPointF(5, -9));
        bar->setBarLength(120.7);
        const QByteArray expected = fixture(qPrintable(file));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(KvMeasureIo::buildTagValue({bar}, resolution).toHex(), expected.toHex());
        delete bar;

        // Starts at -1 so that the row with resolution 0 shows the parser writing the 0.
        double res = -1;
        const QList<KvShape*> back = parse(expected, &res);
        QCOMPARE(res, resolution);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0]->type(), int(eShapeScaleBar));
        auto* read = static_cast<KvScaleBar*>(back[0]);
        // Converting through the resolution can leave a rounding error in the last digits, hence
        // the tolerance. On failure the length is printed with 17 digits, enough to show such a
        // difference.
        QVERIFY2(std::abs(read->barLength() - pixelsBack) < 1e-9, qPrintable(QString::number(read->barLength(), 'g', 17)));
        QCOMPARE(read->points(), QList<QPointF>({QPointF(320, 240)}));
        QCOMPARE(read->penWidth(), 2);
        QCOMPARE(read->penColor(), QColor(255, 0, 0));
        QCOMPARE(read->labelOffset(), QPointF(5, -9));
        qDeleteAll(back);
    }

    void readFixture()
    {
        double res = -5;
        const QList<KvShape*> shapes = parse(fixture("block_lines_point.bin"), &res);
        QCOMPARE(res, 4000000.0);
        // Six shapes went into fixtureShapes and five come back, because the cross line is not
        // stored. The indexes after the horizontal line are therefore one lower than in that list.
        QCOMPARE(shapes.size(), 5);
        const int types[5] = {eShapeArbLine, eShapeHLine, eShapeVLine, eShapeArrow, eShapePoint};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(shapes[i]->type(), types[i]);
        QCOMPARE(shapes[0]->points(), QList<QPointF>({QPointF(10, 20), QPointF(100, 50)}));
        QCOMPARE(shapes[0]->penWidth(), 2);
        QCOMPARE(shapes[0]->penColor(), QColor(255, 0, 0));
        QCOMPARE(shapes[0]->labelOffset(), QPointF(3, -4));
        // Truncation goes towards zero: -7.5 becomes -7, where rounding down would give -8.
        QCOMPARE(shapes[2]->points(), QList<QPointF>({QPointF(-7, 10), QPointF(-7, 90)}));
        QCOMPARE(shapes[3]->decorPoints().size(), 2);
        QCOMPARE(shapes[4]->points(), QList<QPointF>({QPointF(320, 240)}));
        QCOMPARE(shapes[4]->labelOffset(), QPointF(-12, 8));
        QCOMPARE(shapes[4]->penColor(), QColor(0, 128, 0));
        QVERIFY(shapes[4]->name().isEmpty());
        qDeleteAll(shapes);
    }

    void fileRoundTrip_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("png") << "png";
        QTest::newRow("jpeg") << "jpg";
        QTest::newRow("tiff") << "tif";
    }
    void fileRoundTrip()
    {
        QFETCH(QString, suffix);
        const QString path = m_dir.filePath(QStringLiteral("round.") + suffix);
        QImage image(320, 240, QImage::Format_RGB888);
        image.fill(Qt::gray);
        QVERIFY(image.save(path, nullptr, 100));
        const QList<KvShape*> shapes = fixtureShapes();
        QVERIFY(KvMeasureIo::instance().writeToFile(path, 2500000.0, shapes));
        // Checks from outside that the block sits in the MakerNote tag, which a matching pair of
        // writer and reader could not show alone.
        QVERIFY(exivListing(path).contains(QStringLiteral("Exif.Photo.MakerNote")));
        double res = 0;
        const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &res);
        QCOMPARE(res, 2500000.0);
        QCOMPARE(back.size(), 5);
        // Index 1 is the horizontal line in both lists, while the arrow at 3 below was at 4 before
        // the cross line dropped out.
        QCOMPARE(back[1]->points(), QList<QPointF>({QPointF(5, 60), QPointF(200, 60)}));
        QCOMPARE(back[3]->type(), int(eShapeArrow));
        // The image itself is still readable.
        QCOMPARE(QImage(path).size(), QSize(320, 240));
        qDeleteAll(shapes);
        qDeleteAll(back);
    }

    void nothingDueWritesNoTag()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.png"));
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::gray);
        QVERIFY(image.save(path));
        // With neither a resolution nor shapes there is nothing to store. That counts as success,
        // and the listing shows that no tag was added.
        QVERIFY(KvMeasureIo::instance().writeToFile(path, 0.0, {}));
        QVERIFY(!exivListing(path).contains(QStringLiteral("MakerNote")));
        double res = 7;
        QVERIFY(KvMeasureIo::instance().readFromFile(path, &res).isEmpty());
        // A file without a block leaves the caller's resolution as it was, here 7, so a reader's
        // default is not overwritten.
        QCOMPARE(res, 7.0);
        // Resolution alone: no records, and the resolution comes back.
        QVERIFY(KvMeasureIo::instance().writeToFile(path, 1000000.0, {}));
        QVERIFY(KvMeasureIo::instance().readFromFile(path, &res).isEmpty());
        QCOMPARE(res, 1000000.0);
    }

    // A block past the 64 KB of a JPEG's or PNG's Exif segment is dropped by
    // the library with a warning only: the write reads it back, fails, and
    // leaves the file as it was. A TIFF holds it.
    void blockPastTheFormatsLimit_data()
    {
        // The second column is both the expected result of the write and the choice between the
        // two sets of checks after it.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("holds");
        QTest::newRow("png") << "png" << false;
        QTest::newRow("jpeg") << "jpg" << false;
        QTest::newRow("tiff") << "tif" << true;
    }
    void blockPastTheFormatsLimit()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, holds);
        const QString path = m_dir.filePath(QStringLiteral("large.") + suffix);
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::gray);
        QVERIFY(image.save(path, nullptr, 100));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Keeps the bytes of the file for the comparison after a refused write. It is closed again
        // before the library opens the same path.
        const QByteArray before = f.readAll();
        f.close();

        KvShape* outline = KvMeasureManager::createShape(eShapePolygon);
        // A polygon stores two 4-byte integers per point, so 9000 points take 72000 bytes, past
        // 65536. The points stay inside the 64 by 48 image, with y reaching 44, and are whole
        // numbers, so the TIFF row can compare them exactly.
        for (int i = 0; i < 9000; ++i)
            outline->setPoint(i, QPointF(i % 64, i / 200));
        QVERIFY(KvMeasureIo::blockSize({outline}) > 65536);
        QCOMPARE(KvMeasureIo::instance().writeToFile(path, 2e6, {outline}), holds);
        double res = 0;
        const QList<KvShape*> back = KvMeasureIo::instance().readFromFile(path, &res);
        QCOMPARE(back.size(), holds ? 1 : 0);
        if (holds) {
            QCOMPARE(back[0]->points(), outline->points());
            QCOMPARE(res, 2e6);
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            // A refused write must leave the file identical to the last byte, not merely still
            // readable as an image.
            QCOMPARE(f.readAll(), before);
            QCOMPARE(res, 0.0);
        }
        qDeleteAll(back);
        delete outline;
    }

    void unwritableFilesReportFailure()
    {
        KvArbLine* line = make<KvArbLine>({QPointF(1, 1), QPointF(9, 9)}, 0, "red");
        const QString fake = m_dir.filePath(QStringLiteral("fake.png"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name says PNG but the content is plain text, so the write has to fail on the
        // content. The second case fails because there is no file at all.
        f.write("this is not an image");
        f.close();
        QVERIFY(!KvMeasureIo::instance().writeToFile(fake, 0.0, {line}));
        QVERIFY(!KvMeasureIo::instance().writeToFile(m_dir.filePath(QStringLiteral("missing.png")), 0.0, {line}));
        double res = 3;
        QVERIFY(KvMeasureIo::instance().readFromFile(fake, &res).isEmpty());
        QVERIFY(KvMeasureIo::instance().readFromFile(m_dir.filePath(QStringLiteral("missing.png")), &res).isEmpty());
        QCOMPARE(res, 3.0);
        delete line;
    }

    // Damaged blocks are read as far as they hold, never past their end;
    // what is refused is counted (records) or flagged (the resolution).
    void damagedBlocks_data()
    {
        // A row gives the block, whether it parses, the shapes read, the resolution, the records
        // skipped and whether the resolution was refused. A resolution of -1 means it was not
        // written, since damagedBlocks starts from that value.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("refused");
        const QByteArray good = fixture("block_lines_point.bin");
        QTest::newRow("intact") << good << true << 5 << 4000000.0 << 0 << false;
        QTest::newRow("marker only") << good.left(16) << false << 0 << -1.0 << 0 << false;
        QTest::newRow("other marker") << QByteArray(good).replace(0, 1, "x") << false << 0 << -1.0 << 0 << false;
        // The header takes 156 bytes of the body and 100 are left, so the block is refused before
        // the resolution is handed over.
        QTest::newRow("header cut") << good.left(kBody + 100) << false << 0 << -1.0 << 0 << false;
        // The first record is whole and 100 of the second one's 225 bytes remain. The first is
        // read and the stump counts as one skipped.
        QTest::newRow("records cut") << good.left(kFirstRecord + 225 + 100) << true << 1 << 4000000.0 << 1 << false;
        QByteArray v = good;
        // The record count stands at body offset 20. With 1000 announced, the five that exist are
        // read and the shortfall counts as a single skipped record, not 995.
        putInt(&v, kBody + 20, 1000);
        QTest::newRow("count too large") << v << true << 5 << 4000000.0 << 1 << false;
        v = good;
        // A negative count reads nothing, yet the five records present are reported as skipped.
        putInt(&v, kBody + 20, -3);
        QTest::newRow("negative count") << v << true << 0 << 4000000.0 << 5 << false;
        v = good.left(kFirstRecord + 225);
        // Together with the row above this shows where the number comes from: -3 with five records
        // gives 5, and -5 with one record gives 1, so the records are counted and not the sign
        // dropped.
        putInt(&v, kBody + 20, -5);
        QTest::newRow("negative count, one record") << v << true << 0 << 4000000.0 << 1 << false;
        v = good;
        // A record takes at least 197 bytes, so a size of 100 gives no usable step to the next
        // one. Reading ends after the first shape, and the second record and the three behind it
        // make 4.
        putInt(&v, kFirstRecord + 225, 100);
        QTest::newRow("record size below header") << v << true << 1 << 4000000.0 << 4 << false;
        v = good;
        putInt(&v, kFirstRecord + 225, 0x7fffffff);
        QTest::newRow("record size past end") << v << true << 1 << 4000000.0 << 4 << false;
        v = good;
        putInt(&v, kFirstRecord + 197, 7); // line form 7: skipped, the next read
        QTest::newRow("unknown line form") << v << true << 4 << 4000000.0 << 1 << false;
        v = good;
        putInt(&v, kFirstRecord, 226); // body size 29 does not fit kind 3
        QTest::newRow("size not of its kind") << v << true << 0 << 4000000.0 << 5 << false;
        const double refusedValues[3] = {std::nan(""), HUGE_VAL, -20.0};
        const char* refusedNames[3] = {"NaN resolution", "infinite resolution", "negative resolution"};
        // A bad resolution does not cost the shapes: five are still read, the resolution comes
        // back as 0 and the flag is set.
        for (int i = 0; i < 3; ++i) {
            v = good;
            quint64 bits;
            // The bits are copied unchanged, so a NaN reaches the block as it is, and are then
            // stored little-endian in the eight bytes at body offset 12.
            std::memcpy(&bits, &refusedValues[i], 8);
            char bytes[8];
            qToLittleEndian<quint64>(bits, bytes);
            v.replace(kBody + 12, 8, bytes, 8);
            QTest::newRow(refusedNames[i]) << v << true << 5 << 0.0 << 0 << true;
        }
        // One record after the header: its size, kind and body.
        auto oneRecord = [&](int kind, const QByteArray& body) {
            // Keeps the valid header of the good block with its resolution of 4000000, so whatever
            // these rows refuse is due to the record.
            QByteArray out = good.left(kBody + 156);
            QByteArray rec(197, '\0');
            // The size field counts the 197-byte record header as well as the body.
            putInt(&rec, 0, 197 + body.size());
            putInt(&rec, 4, kind);
            out.append(rec + body);
            putInt(&out, kBody + 20, 1);
            return out;
        };
        // Makes a record body from integers placed one after another from offset 0, with the rest
        // zero. The size must be at least four times the number of values, or the body grows past
        // it.
        auto ints = [](std::initializer_list<qint32> values, int size) {
            QByteArray out(size, '\0');
            int at = 0;
            for (qint32 x : values) {
                putInt(&out, at, x);
                at += 4;
            }
            return out;
        };
        // A text record whose character count runs past the record.
        QByteArray text(104 + 8, '\0');
        // The character count is at body offset 100, and 8 bytes follow it where 50000 characters
        // are announced.
        putInt(&text, 100, 50000);
        QTest::newRow("text past its record") << oneRecord(7, text) << true << 0 << 4000000.0 << 1 << false;
        // The second integer is the number of point slots. Nine is one more than the eight points
        // of two parallels, the largest number this group uses in everyKindShapes.
        QTest::newRow("nine slots") << oneRecord(8, ints({0, 9}, 100)) << true << 0 << 4000000.0 << 1 << false;
        QTest::newRow("parallel of two slots") << oneRecord(8, ints({0, 2, 1, 2, 3, 4}, 100)) << true << 0
                                               << 4000000.0 << 1 << false;
        QTest::newRow("two parallels of four slots") << oneRecord(8, ints({3, 4}, 100)) << true << 0 << 4000000.0 << 1
                                                     << false;
        // At 8 bytes a point, 0x20000001 points need 0x100000008 bytes. Cut to 32 bits that is 8,
        // which would seem to fit this 12-byte body, so the count has to be checked without such a
        // wrap.
        QTest::newRow("polygon count overflow") << oneRecord(6, ints({0x20000001, 0, 0}, 12)) << true << 0
                                                << 4000000.0 << 1 << false;
        QTest::newRow("polygon of no point") << oneRecord(6, ints({0}, 4)) << true << 0 << 4000000.0 << 1 << false;
        // The body is complete and its size agrees with the count; it is refused because one point
        // makes no outline. The row with two points marks the smallest polygon that is read.
        QTest::newRow("polygon of one point") << oneRecord(6, ints({1, 5, 6}, 12)) << true << 0 << 4000000.0 << 1
                                              << false;
        QTest::newRow("curve of one point") << oneRecord(16, ints({1, 5, 6}, 12)) << true << 0 << 4000000.0 << 1
                                            << false;
        QTest::newRow("polygon of two points") << oneRecord(6, ints({2, 5, 6, 7, 8}, 20)) << true << 1 << 4000000.0
                                               << 0 << false;
    }
    void damagedBlocks()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, parsed);
        QFETCH(int, shapes);
        QFETCH(double, resolution);
        QFETCH(int, skipped);
        QFETCH(bool, refused);
        double res = -1;
        int lost = -1;
        // Starts as the opposite of the expected flag, so the parser has to set it in every row,
        // including those where parsing fails.
        bool refusedRes = !refused;
        QList<KvShape*> out;
        const bool ok = KvMeasureIo::parseTagValue(value, &res, &out, &lost, &refusedRes);
        QCOMPARE(ok, parsed);
        QCOMPARE(out.size(), shapes);
        QCOMPARE(res, resolution);
        QCOMPARE(lost, skipped);
        QCOMPARE(refusedRes, refused);
        qDeleteAll(out);
    }

    void burnDrawsIntoPixels()
    {
        const QString path = m_dir.filePath(QStringLiteral("burned.png"));
        QImage image(200, 100, QImage::Format_RGB888);
        image.fill(Qt::black);
        KvShape::setPaintOffset(QPointF(35, 12)); // as a canvas leaves it
        KvHLine* line = make<KvHLine>({QPointF(20, 50), QPointF(180, 50)}, 3, "white");
        // With no items shown, no label text can touch the pixels sampled below.
        line->setShownItems(0);
        // Selected on purpose: handles belong to the screen, and the check at (16, 46) would find
        // them if they were burned in.
        line->setSelected(true);
        QImage burned = image.copy();
        KvMeasureIo::instance().burnShapes({line}, &burned);
        // The offset is static and was left at (35, 12) above. Burning has to clear it, or the
        // line would miss row 50.
        QCOMPARE(KvShape::paintOffset(), QPointF(0, 0));
        QVERIFY(burned.save(path));
        const QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
        // The samples run from x = 25 to 175, clear of the line's ends at 20 and 180.
        for (int x = 25; x <= 175; x += 10)
            QVERIFY2(qGray(back.pixel(x, 50)) > 200, qPrintable(QString::number(x)));
        QCOMPARE(qGray(back.pixel(100, 20)), 0);
        // No handle squares: the corner of the handle around (20, 50).
        QCOMPARE(qGray(back.pixel(16, 46)), 0);
        QVERIFY(line->isSelected()); // the page's selection is kept
        QCOMPARE(qGray(image.pixel(100, 50)), 0); // the original is untouched
        delete line;
    }

    void watermarkCorner()
    {
        QImage image(640, 480, QImage::Format_RGB888);
        image.fill(Qt::black);
        QImage same = image.copy();
        KvMeasureIo::instance().drawWatermark(QString(), &same);
        // An empty text must leave the image pixel for pixel as it was.
        QCOMPARE(same, image);
        KvMeasureIo::instance().drawWatermark(QStringLiteral("Lab 7\nSample"), &image);
        // The limits start outside the image, so if nothing is drawn maxX stays -1 and the first
        // check fails.
        int maxX = -1, maxY = -1, minY = 480;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                    minY = std::min(minY, y);
                }
            }
        }
        // Ranges instead of exact positions, because the extent of the text depends on the font.
        // The right edge of the ink must lie between 561 and 619 of 640.
        QVERIFY(maxX > 560 && maxX < 620);
        QVERIFY(maxY > 420 && maxY < 460);
        QVERIFY(minY < 440); // two lines stacked upwards
        // Takes the first pixel in the corner with green above 90, which passes over the faint
        // edges of the letters. If there is none the colour is invalid, which the next check
        // reports.
        const QColor ink = [&] {
            for (int y = 400; y < 460; ++y)
                for (int x = 500; x < 620; ++x)
                    if (qGreen(image.pixel(x, y)) > 90)
                        return QColor(image.pixel(x, y));
            return QColor();
        }();
        QVERIFY(ink.isValid());
        QCOMPARE(ink.red(), 0);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMeasureIo)
#include "tst_measureio.moc"
