// The compiled-in image bundle: it holds what resources.qrc lists, the qrc
// and the image folder agree, every path the sources name is in it, and
// each image loads, is stored uncompressed and actually shows something.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A file the resource list names: the path the program opens it by and
// the file in the source tree it is made from.
struct ResourceEntry
{
    QString path;
    QString file;
};

QString sourceDir()
{
    return qEnvironmentVariable("KV_SOURCE_DIR");
}

// The entries of resources/resources.qrc; empty when it cannot be read.
QVector<ResourceEntry> listedResources()
{
    const QString qrcPath = sourceDir() + QStringLiteral("/resources/resources.qrc");
    QFile qrc(qrcPath);
    if (sourceDir().isEmpty() || !qrc.open(QIODevice::ReadOnly))
        return {};
    const QString qrcDir = QFileInfo(qrcPath).absolutePath();
    QVector<ResourceEntry> entries;
    QString prefix;
    QXmlStreamReader xml(&qrc);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
            if (!prefix.endsWith(QLatin1Char('/')))
                prefix += QLatin1Char('/');
            if (!prefix.startsWith(QLatin1Char('/')))
                prefix.prepend(QLatin1Char('/'));
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString file = xml.readElementText();
            entries.push_back({QLatin1Char(':') + prefix + (alias.isEmpty() ? file : alias),
                               qrcDir + QLatin1Char('/') + file});
        }
    }
    if (xml.hasError())
        return {};
    return entries;
}

QStringList allPaths()
{
    QStringList paths;
    for (const ResourceEntry& entry : listedResources())
        paths << entry.path;
    return paths;
}

// A resource a source names: the paths it may mean (one, or a name joined
// to each folder literal of the source), and the source.
struct NamedResource
{
    QStringList paths;
    QString source;
};

// The resources the program's sources name: whole ":/..." literals, and
// the names a source joins to a folder literal such as ":/images/" (a file
// name literal, or a bare name when the source also adds the ending
// literal, as in ":/images/" + "lock" + ".png").
QVector<NamedResource> resourcesInSources()
{
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\\\n]*)\""));
    static const QRegularExpression fileName(QStringLiteral("^[\\w.-]+\\.(png|svg|ico|cur|gif|jpg)$"));
    static const QRegularExpression ending(QStringLiteral("^\\.(png|svg|ico|cur|gif|jpg)$"));
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_]\\w*$"));
    QVector<NamedResource> named;
    for (const char* folder : {"app", "camera", "measure", "panels", "edf", "livestitch"}) {
        QDirIterator it(sourceDir() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            QStringList folders, names, endings, bare;
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                QString value = m.next().captured(1);
                if (value.startsWith(QLatin1String(":images/")))
                    value.insert(1, QLatin1Char('/')); // Qt reads ":images/x" as ":/images/x"
                if (value.startsWith(QLatin1String(":/")) && value.size() > 2) {
                    if (value.endsWith(QLatin1Char('/')))
                        folders << value;
                    else
                        named.push_back({{value}, source});
                } else if (fileName.match(value).hasMatch()) {
                    names << value;
                } else if (ending.match(value).hasMatch()) {
                    endings << value;
                } else if (bareName.match(value).hasMatch()) {
                    bare << value;
                }
            }
            if (folders.isEmpty())
                continue;
            for (const QString& end : qAsConst(endings))
                for (const QString& name : qAsConst(bare))
                    names << name + end;
            for (const QString& name : qAsConst(names)) {
                NamedResource resource{{}, source};
                for (const QString& f : qAsConst(folders))
                    resource.paths << f + name;
                named.push_back(resource);
            }
        }
    }
    return named;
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
    void listAndImageFolderAgree();
    void everyResourceTheSourcesNameIsListed();
    void settingsIconResolvesWithoutSlash();
    void imagesAreDistinct();
    void lineStyleSamplesShowTheirPattern();
    void dragCursorHotSpotLiesOnTheCross();
};

void TestResources::eachImageLoads_data()
{
    QTest::addColumn<QString>("path");
    const QStringList paths = allPaths();
    for (const QString& path : paths)
        QTest::newRow(qPrintable(path)) << path;
    if (paths.isEmpty()) // fails below, not a test of nothing
        QTest::newRow("resources.qrc unread") << QString();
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
    const QStringList listed = allPaths();
    QVERIFY2(!listed.isEmpty(), "resources.qrc unread");
    QStringList bundled;
    QDirIterator it(QStringLiteral(":/images"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bundled << it.next();
    QCOMPARE(QSet<QString>(bundled.begin(), bundled.end()), QSet<QString>(listed.begin(), listed.end()));
    QCOMPARE(bundled.size(), listed.size());
    QCOMPARE(QDir(QStringLiteral(":/images")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("measure")});
}

void TestResources::listAndImageFolderAgree()
{
    const QVector<ResourceEntry> entries = listedResources();
    QVERIFY2(!entries.isEmpty(), "resources.qrc unread");
    QSet<QString> listedFiles;
    for (const ResourceEntry& entry : entries) {
        QVERIFY2(QFileInfo(entry.file).isFile(), qPrintable(entry.file + QLatin1String(" is listed but missing")));
        listedFiles.insert(QFileInfo(entry.file).canonicalFilePath());
    }
    int images = 0;
    QDirIterator it(sourceDir() + QStringLiteral("/resources/images"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        ++images;
        QVERIFY2(listedFiles.contains(QFileInfo(file).canonicalFilePath()),
                 qPrintable(file + QLatin1String(" is in no resource list")));
    }
    QCOMPARE(images, entries.size());
}

void TestResources::everyResourceTheSourcesNameIsListed()
{
    const QStringList listed = allPaths();
    QVERIFY2(!listed.isEmpty(), "resources.qrc unread");
    const QVector<NamedResource> named = resourcesInSources();
    // The sources name most of the bundle; far fewer means the scan missed them.
    QVERIFY2(named.size() * 2 > listed.size(), qPrintable(QString::number(named.size())));
    for (const NamedResource& resource : named) {
        const bool found = std::any_of(resource.paths.begin(), resource.paths.end(),
                                       [&](const QString& p) { return listed.contains(p); });
        QVERIFY2(found, qPrintable(resource.paths.join(QLatin1String(" or ")) + QLatin1String(", named in ")
                                   + resource.source + QLatin1String(", is not in resources.qrc")));
    }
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
