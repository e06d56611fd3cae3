// The compiled-in image bundle: every image the program refers to by path
// resolves, loads, is stored uncompressed and actually shows something.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QSet>
#include <QtTest>

namespace {

const char* const kTopImages[] = {
    "misc.png", "cooling.png", "list.png", "dragMoveCursor.png", "exposure.png", "unvisible.png",
    "line_dash_dot.png", "line_solid.png", "flip.png", "color.png", "line_dotted.png", "advance.png",
    "line_dash_dot_dot.png", "record_start.png", "unlock.png", "lock.png", "mode.png", "logo.png",
    "histogram.png", "close.svg", "cg.png", "open.svg", "about.svg", "sample.png", "up.png", "wb.png",
    "line_dashed.png", "acstart.svg", "res.png", "save.svg", "qsave.svg", "morwenstart.svg", "set.svg",
    "expansion.png", "visible.png", "icon.png", "bitdepth.png", "dfc.png", "collapse.png", "acstop.svg",
    "edf.svg", "speed.png", "left.png", "folderx.png", "capture.png", "camera.png", "evf.svg",
    "morwenstop.svg", "right.png", "light.png", "labelMoveCursor.png", "show.png", "hide.png",
    "record_stop.png",
};

const char* const kMeasureImages[] = {
    "hline.svg", "vline.svg", "vtline.svg", "point.svg", "arbline.svg", "circle2.svg", "circle3.svg",
    "circle1.svg", "angle2.svg", "angle1.svg", "annulus.svg", "layernorm.svg", "vtline1.svg",
    "vtline2.svg", "export.svg", "ellipse.svg", "scalebar.svg", "arc.svg", "arrow.svg", "layerburn.svg",
    "curve.svg", "circle.svg", "twoParallel.svg", "twoCircles2.svg", "twoCircles1.svg", "select.svg",
    "parallel.svg", "delete.svg", "text.svg", "calibration.svg", "angle.svg", "twoCircles.svg",
    "polygon.svg", "rectangle.svg",
};

QStringList allPaths()
{
    QStringList paths;
    for (const char* name : kTopImages)
        paths << QStringLiteral(":/images/") + QLatin1String(name);
    for (const char* name : kMeasureImages)
        paths << QStringLiteral(":/images/measure/") + QLatin1String(name);
    return paths;
}

// Share of pixels that are mostly opaque.
double inkShare(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 inked = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 128)
                ++inked;
    return double(inked) / (double(argb.width()) * argb.height());
}

// Lengths of the opaque runs along the middle row of a line-style sample.
QVector<int> runsOnMiddleRow(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int y = argb.height() / 2;
    QVector<int> runs;
    int current = 0;
    for (int x = 0; x < argb.width(); ++x) {
        if (qAlpha(argb.pixel(x, y)) > 128) {
            ++current;
        } else if (current > 0) {
            runs << current;
            current = 0;
        }
    }
    if (current > 0)
        runs << current;
    return runs;
}

QImage load(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void eachImageLoads_data();
    void eachImageLoads();
    void bundleHoldsExactlyTheListedImages();
    void settingsIconResolvesWithoutSlash();
    void imagesAreDistinct();
    void lineStyleSamplesShowTheirPattern();
    void dragCursorHotSpotLiesOnTheCross();
};

void TestResources::eachImageLoads_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& path : allPaths())
        QTest::newRow(qPrintable(path)) << path;
}

void TestResources::eachImageLoads()
{
    QFETCH(QString, path);
    QVERIFY2(QFile::exists(path), qPrintable(path));

    // stored as is, not compressed
    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

    QImageReader reader(path);
    const QByteArray expectedFormat = path.endsWith(QLatin1String(".svg")) ? "svg" : "png";
    QCOMPARE(reader.format(), expectedFormat);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));

    if (path.endsWith(QLatin1String("logo.png"))) {
        QVERIFY(image.width() > image.height());
        QVERIFY(image.height() >= 48);
    } else {
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.width() >= 32 && image.width() <= 256);
    }

    // transparent background, and a drawing that covers a fair part of it
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
    const double share = inkShare(image);
    QVERIFY2(share > 0.03 && share < 0.95, qPrintable(QString::number(share)));

    // usable as a tool-bar icon at its smallest size
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    const QPixmap small = icon.pixmap(22, 22);
    QVERIFY(!small.isNull());
    QVERIFY(inkShare(small.toImage()) > 0.02);
}

void TestResources::bundleHoldsExactlyTheListedImages()
{
    QSet<QString> top, measure;
    for (const char* name : kTopImages)
        top.insert(QLatin1String(name));
    for (const char* name : kMeasureImages)
        measure.insert(QLatin1String(name));

    const QStringList topFound = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
    const QStringList measureFound = QDir(QStringLiteral(":/images/measure")).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(topFound.begin(), topFound.end()), top);
    QCOMPARE(QSet<QString>(measureFound.begin(), measureFound.end()), measure);
    QCOMPARE(QDir(QStringLiteral(":/images")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("measure")});
}

void TestResources::settingsIconResolvesWithoutSlash()
{
    QFile withoutSlash(QStringLiteral(":images/set.svg"));
    QFile withSlash(QStringLiteral(":/images/set.svg"));
    QVERIFY(withoutSlash.open(QIODevice::ReadOnly));
    QVERIFY(withSlash.open(QIODevice::ReadOnly));
    const QByteArray bytes = withoutSlash.readAll();
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes, withSlash.readAll());
    QVERIFY(!QIcon(QStringLiteral(":images/set.svg")).pixmap(22, 22).isNull());
}

void TestResources::imagesAreDistinct()
{
    // Paired images (lock/unlock, start/stop, show/hide...) must not be copies.
    QHash<QByteArray, QString> seen;
    for (const QString& path : allPaths()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(digest), qPrintable(path + QLatin1String(" equals ") + seen.value(digest)));
        seen.insert(digest, path);
    }

    const QList<QPair<QString, QString>> pairs = {
        {"lock.png", "unlock.png"}, {"visible.png", "unvisible.png"},
        {"record_start.png", "record_stop.png"}, {"show.png", "hide.png"},
        {"expansion.png", "collapse.png"}, {"measure/layernorm.svg", "measure/layerburn.svg"},
    };
    for (const auto& pair : pairs) {
        const QImage a = load(QStringLiteral(":/images/") + pair.first).convertToFormat(QImage::Format_ARGB32);
        const QImage b = load(QStringLiteral(":/images/") + pair.second).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(a.size(), b.size());
        QVERIFY2(a != b, qPrintable(pair.first));
    }
}

void TestResources::lineStyleSamplesShowTheirPattern()
{
    const QVector<int> solid = runsOnMiddleRow(load(QStringLiteral(":/images/line_solid.png")));
    const QVector<int> dashed = runsOnMiddleRow(load(QStringLiteral(":/images/line_dashed.png")));
    const QVector<int> dotted = runsOnMiddleRow(load(QStringLiteral(":/images/line_dotted.png")));
    const QVector<int> dashDot = runsOnMiddleRow(load(QStringLiteral(":/images/line_dash_dot.png")));
    const QVector<int> dashDotDot = runsOnMiddleRow(load(QStringLiteral(":/images/line_dash_dot_dot.png")));

    QCOMPARE(solid.size(), 1);
    for (const QVector<int>* runs : {&dashed, &dotted, &dashDot, &dashDotDot})
        QVERIFY(runs->size() >= 3);

    const auto longest = [](const QVector<int>& r) { return *std::max_element(r.begin(), r.end()); };
    const auto shortest = [](const QVector<int>& r) { return *std::min_element(r.begin(), r.end()); };
    QVERIFY(longest(dotted) * 2 < longest(dashed));
    // dashes and dots together: long and short runs
    QVERIFY(shortest(dashDot) * 2 < longest(dashDot));
    QVERIFY(shortest(dashDotDot) * 2 < longest(dashDotDot));

    // one dot after each dash in one, two in the other (the ends may cut a run)
    const auto counts = [&](const QVector<int>& r) {
        const int limit = longest(r) / 2;
        const int shortCount = int(std::count_if(r.begin(), r.end(), [limit](int v) { return v < limit; }));
        return qMakePair(shortCount, r.size() - shortCount);
    };
    const auto dd = counts(dashDot);
    const auto ddd = counts(dashDotDot);
    QVERIFY(qAbs(dd.first - dd.second) <= 1);
    QVERIFY(ddd.first >= 2 * ddd.second - 1);
}

void TestResources::dragCursorHotSpotLiesOnTheCross()
{
    // The drag cursor is made with hot spot (12, 10): the pointing spot must be drawn.
    const QImage cursor = load(QStringLiteral(":/images/dragMoveCursor.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(cursor.width() > 12 && cursor.height() > 10);
    QVERIFY(qAlpha(cursor.pixel(12, 10)) > 200);
    QVERIFY(qGray(cursor.pixel(12, 10)) < 100);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
