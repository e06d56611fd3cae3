// Every writer that puts a whole file in place, on a disk of the test's own
// that is full or fills part way through the file: the write is reported
// as failed with the system's reason, a file that was there stays byte for
// byte, and nothing is left beside it (no empty file under a new name).
// With room again the same write goes through. The settings read at start
// rewrites the settings file on the same terms, and the main window's close
// says when it cannot store the settings.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "base/appsettings.h"
#include "base/edition.h"
#include "base/fitswriter.h"
#include "base/settingsstore.h"
#include "base/texttable.h"
#include "base/wholefilewriter.h"
#include "app/csvexport.h"
#include "app/mainwindow.h"
#include "measure/kvmeasureio.h"
#include "measure/kvpagesaver.h"
#include "measure/measuretypes.h"
#include "measure/shapeinfo.h"
#include "tests/support/englishtexts.h"
#include "tests/support/fulldisk.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/modals.h"
#include "tests/support/simconfig.h"
#include "tests/support/simulatedsdk.h"

namespace {
// A writer of one kind: writes its file at path; empty when it says the file
// was written, else the reason it gives.
using Writer = std::function<QString(const QString& path)>;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Everything in the folder but the filler, hidden files included.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QString::fromLatin1(kvtest::FullDisk::fillerName()));
    return names;
}

// Noise, so that every format makes a file of about 100 kB or more: larger
// than the room left when the disk fills part way.
QImage picture()
{
    QImage image(200, 150, QImage::Format_RGB888);
    quint32 v = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            v = v * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(v >> 24), int(v >> 16) & 0xff, int(v >> 8) & 0xff));
        }
    return image;
}

// Room left on the disk that fills part way.
constexpr off_t kRoom = 16 * 1024;

// The reason a write on the filled disk gives.
QString noSpace(const kvtest::FullDisk& disk)
{
    return QString::fromLocal8Bit(std::strerror(disk.spaceError()));
}

// Why a write fails on the disk made read-only.
QString readOnly(const kvtest::FullDisk& disk)
{
    return QString::fromLocal8Bit(std::strerror(disk.readOnlyError()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The settings store's file under a folder, while the object lives.
class StoreIn
{
public:
    explicit StoreIn(const QString& folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~StoreIn()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
        setSettingsStoreWithheld(false);
    }
    static QString file()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(oemCompanyName()),
                         QString::fromLatin1(oemProductName()))
            .fileName();
    }
};
} // namespace

Q_DECLARE_METATYPE(Writer)

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writerKeepsTheFileWhole_data();
    void writerKeepsTheFileWhole();
    void settingsReadKeepsTheFileAndSaysWhy();
    void settingsOnAReadOnlyDiskAreReadAndKept();
    void closeSaysWhyTheSettingsAreNotStored_data();
    void closeSaysWhyTheSettingsAreNotStored();

private:
    QTemporaryDir m_dir;
};

void TestFullDisk::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = none\n[kovranam]\ncameras = none\n"));
    QVERIFY(kvtest::loadSimulatedSdk());
}

void TestFullDisk::writerKeepsTheFileWhole_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<qint64>("room");

    const Writer whole = [](const QString& path) { return WholeFileWriter::write(path, QByteArray(100000, 'n')); };
    const Writer csv = [](const QString& path) {
        ShapeInfo rect;
        rect.type = eShapeRect;
        rect.name = QStringLiteral("R1");
        rect.visible = true;
        rect.center = QPointF(20, 30);
        rect.area = 1200;
        QString error;
        return CsvExport::writeCsvFile(path, CsvExport::csvDocument({ rect }), &error)
            ? QString()
            : (error.isEmpty() ? QStringLiteral("failed without a reason") : error);
    };
    const Writer fits = [](const QString& path) {
        QString error;
        return FitsWriter::instance().writeImage(path, picture(), true, &error)
            ? QString()
            : (error.isEmpty() ? QStringLiteral("failed without a reason") : error);
    };
    const auto image = [](bool block) {
        return Writer([block](const QString& path) {
            QString error;
            return KvMeasureIo::instance().saveImage(picture(), path, block, 2e6, {}, &error)
                    == KvMeasureIo::SaveResult::Saved
                ? QString()
                : (error.isEmpty() ? QStringLiteral("failed without a reason") : error);
        });
    };
    const auto page = [](KvPageSaver::Shapes shapes) {
        return Writer([shapes](const QString& path) {
            KvPageSaver saver(picture(), {}, QStringLiteral("watermark"), 2e6, 1.0);
            return saver.save(path, KvPageSaver::formatOf(path, Qt::CaseSensitive), shapes, true)
                    == KvMeasureIo::SaveResult::Saved
                ? QString()
                : (saver.errorText().isEmpty() ? QStringLiteral("failed without a reason") : saver.errorText());
        });
    };

    struct Row
    {
        const char* name;
        const char* suffix;
        Writer writer;
        bool large; // larger than kRoom
    };
    const QList<Row> rows = {
        { "whole file", "bin", whole, true },
        { "csv table", "csv", csv, false },
        { "fits", "fits", fits, true },
        { "png with block", "png", image(true), true },
        { "jpg with block", "jpg", image(true), true },
        { "tif with block", "tif", image(true), true },
        { "bmp", "bmp", image(false), true },
        { "page png layer", "png", page(KvPageSaver::Shapes::Layer), true },
        { "page jpg burn", "jpg", page(KvPageSaver::Shapes::Burn), true },
        { "page fits", "fits", page(KvPageSaver::Shapes::Layer), true },
    };
    for (const Row& r : rows) {
        for (const qint64 room : { qint64(0), qint64(kRoom) }) {
            if (room > 0 && !r.large)
                continue;
            const QString disk = room > 0 ? QStringLiteral("fills part way") : QStringLiteral("full");
            QTest::newRow(qPrintable(QStringLiteral("%1, over a file, %2").arg(QLatin1String(r.name), disk)))
                << QString::fromLatin1(r.suffix) << r.writer << true << room;
            QTest::newRow(qPrintable(QStringLiteral("%1, new name, %2").arg(QLatin1String(r.name), disk)))
                << QString::fromLatin1(r.suffix) << r.writer << false << room;
        }
    }
}

void TestFullDisk::writerKeepsTheFileWhole()
{
    QFETCH(QString, suffix);
    QFETCH(Writer, writer);
    QFETCH(bool, existing);
    QFETCH(qint64, room);
    kvtest::FullDisk disk;
    KVTEST_QT_NEED_DISK(disk.isReady(), disk);
    const QString folder = QString::fromStdString(disk.path());
    const QString path = folder + QStringLiteral("/target.") + suffix;
    const QByteArray old = QByteArray("old content, kept whole\n").repeated(20);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), qint64(old.size()));
        f.close();
    }
    QVERIFY(disk.fill(off_t(room)));

    const QString reason = writer(path);
    QVERIFY2(!reason.isEmpty(), "a write on a full disk said it wrote the file");
    QVERIFY2(reason.contains(noSpace(disk)), qPrintable(reason));
    if (existing)
        QCOMPARE(fileBytes(path), old);
    else
        QVERIFY2(!QFile::exists(path), "an empty or partial file appeared under the new name");
    QCOMPARE(entries(folder), existing ? QStringList{ QStringLiteral("target.") + suffix } : QStringList());

    // With room again the same write goes through.
    disk.empty();
    QCOMPARE(writer(path), QString());
    const QByteArray written = fileBytes(path);
    QVERIFY(!written.isEmpty());
    QVERIFY(written != old);
    QCOMPARE(entries(folder), QStringList{ QStringLiteral("target.") + suffix });
}

// The settings file holds a value the store cannot read safely; the guard
// cannot write the file without it: the file stays byte for byte, the notice
// names the file and the reason, nothing of the file is used and nothing is
// written to it. At the next start with room the file is cleaned and read.
void TestFullDisk::settingsReadKeepsTheFileAndSaysWhy()
{
    kvtest::FullDisk disk;
    KVTEST_QT_NEED_DISK(disk.isReady(), disk);
    const QString folder = QString::fromStdString(disk.path());
    const StoreIn store(folder);
    const QString file = StoreIn::file();
    QVERIFY2(file.startsWith(folder + QLatin1Char('/')), qPrintable(file));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QByteArray foreign = "5\\DefaultColor=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n";
    const QByteArray kept = "[General]\nUserValue=5\nSavePrefix_Image=cell\n"
                            "[Calibration]\n1\\Magnification=10X\n1\\Resolution=2000000\n1\\Unit=2\nsize=1\n"
                            "[Default_Property]\n";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kept + foreign);
    }
    TextTable texts{ { "ids_settingswithheld", "Not cleaned: %1 (%2)" }, { "ids_settingsignored", "Ignored: %1" } };
    installTextTable(texts);
    QVERIFY(disk.fill());

    AppSettings a;
    a.read();
    QCOMPARE(fileBytes(file), kept + foreign);
    const QString notice = a.ignoredNotice();
    QVERIFY2(notice.contains(QDir::toNativeSeparators(file)), qPrintable(notice));
    QVERIFY2(notice.contains(noSpace(disk)), qPrintable(notice));
    // The defaults, not the file.
    QCOMPARE(a.userValue, 0);
    QVERIFY(a.calibrations.isEmpty());
    // Nothing of the run reaches the file.
    a.calibrations.append(Calibration{ QStringLiteral("40X"), 8e6, 2 });
    a.write();
    writeSetting("Camera", "Gain", 300);
    QCOMPARE(readSettingInRange("Camera", "Gain", 100, 0, 1000), qint64(100));
    QCOMPARE(fileBytes(file), kept + foreign);
    QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{ QFileInfo(file).fileName() });

    // The next start with room takes the value out and reads the rest.
    disk.empty();
    AppSettings b;
    b.read();
    QCOMPARE(fileBytes(file), kept);
    QCOMPARE(b.userValue, 5);
    QCOMPARE(b.savePrefixImage, QStringLiteral("cell"));
    QCOMPARE(b.calibrations.size(), 1);
    QCOMPARE(b.ignored.size(), 1);
    QVERIFY2(b.ignored.at(0).startsWith(QStringLiteral("Default_Property\\5\\DefaultColor=@Variant(")),
             qPrintable(b.ignored.at(0)));
    QCOMPARE(b.ignoredNotice(), QStringLiteral("Ignored: ") + b.ignored.at(0));
    releaseTextTable();
}

// The settings file holds a value the store cannot read safely, and the
// file cannot be rewritten without it for another reason than want of room
// (a read-only file system or folder): the rest of the file is read all the
// same, the cameras' groups too, and said once; the file stays byte for
// byte, and nothing of the run is written to it.
void TestFullDisk::settingsOnAReadOnlyDiskAreReadAndKept()
{
    kvtest::FullDisk disk;
    KVTEST_QT_NEED_DISK(disk.isReady(), disk);
    const QString folder = QString::fromStdString(disk.path());
    const StoreIn store(folder);
    const QString file = StoreIn::file();
    QVERIFY2(file.startsWith(folder + QLatin1Char('/')), qPrintable(file));
    const QByteArray content = "[General]\nUserValue=5\nSavePrefix_Image=cell\n"
                               "[Calibration]\n1\\Magnification=10X\n1\\Resolution=2000000\n1\\Unit=2\nsize=1\n"
                               "[Camera]\nGain=300\n"
                               "[Default_Property]\n5\\DefaultColor=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n";
    writeFile(file, content);
    KVTEST_QT_NEED_DISK(disk.makeReadOnly(), disk);
    TextTable texts{ { "ids_settingsreadonly", "Read, not stored: %1 (%2)" },
                     { "ids_settingswithheld", "Not cleaned: %1 (%2)" } };
    installTextTable(texts);

    AppSettings a;
    a.read();
    QCOMPARE(fileBytes(file), content);
    QCOMPARE(a.userValue, 5);
    QCOMPARE(a.savePrefixImage, QStringLiteral("cell"));
    QCOMPARE(a.calibrations.size(), 1);
    QCOMPARE(a.calibrations.at(0).magnification, QStringLiteral("10X"));
    QCOMPARE(a.ignored.size(), 1);
    QVERIFY2(a.ignored.at(0).startsWith(QStringLiteral("Default_Property\\5\\DefaultColor=@Variant(")),
             qPrintable(a.ignored.at(0)));
    QCOMPARE(a.ignoredNotice(), QStringLiteral("Read, not stored: %1 (%2)")
                                    .arg(QDir::toNativeSeparators(file), readOnly(disk)));
    QCOMPARE(readSettingInRange("Camera", "Gain", 100, 0, 1000), qint64(300));

    // Nothing of the run reaches the file, and the close has nothing more
    // to say.
    a.calibrations.append(Calibration{ QStringLiteral("40X"), 8e6, 2 });
    QCOMPARE(a.write(), QString());
    writeSetting("Camera", "Gain", 500);
    QCOMPARE(readSettingInRange("Camera", "Gain", 100, 0, 1000), qint64(300));
    QCOMPARE(fileBytes(file), content);
    QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{ QFileInfo(file).fileName() });
    releaseTextTable();
}

void TestFullDisk::closeSaysWhyTheSettingsAreNotStored_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("full disk") << "full";
    QTest::newRow("read-only disk") << "read-only";
    QTest::newRow("room") << "room";
}

// A setting changed in the run, then the main window closed: where the
// settings cannot be stored, one message names the file and the reason
// while the window is still up, and the file stays as it was; with room the
// change is stored without a word.
void TestFullDisk::closeSaysWhyTheSettingsAreNotStored()
{
    QFETCH(QString, disk);
    kvtest::FullDisk own;
    KVTEST_QT_NEED_DISK(own.isReady(), own);
    const QString folder = QString::fromStdString(own.path());
    const StoreIn store(folder);
    const QString file = StoreIn::file();
    const QByteArray content = "[General]\nSavePrefix_Image=cell\n";
    writeFile(file, content);
    kvtest::installEnglishTexts();

    auto window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kvtest::kWaitMs));
    QCOMPARE(window->settings().savePrefixImage, QStringLiteral("cell"));
    window->settings().savePrefixImage = QStringLiteral("tissue");
    QString reason;
    if (disk == QLatin1String("full")) {
        QVERIFY(own.fill());
        reason = noSpace(own);
    } else if (disk == QLatin1String("read-only")) {
        KVTEST_QT_NEED_DISK(own.makeReadOnly(), own);
        reason = readOnly(own);
    }

    QStringList boxes;
    QList<bool> windowShown;
    kvtest::handleModalsDuring([&] { window->close(); },
                               [&](QDialog* box) {
                                   QStringList texts;
                                   for (QLabel* l : box->findChildren<QLabel*>())
                                       texts << l->text();
                                   boxes << texts.join(QLatin1Char('\n'));
                                   windowShown << window->isVisible();
                                   box->reject();
                               });
    QVERIFY(!window->isVisible());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    own.empty();

    if (reason.isEmpty()) {
        QCOMPARE(boxes, QStringList());
        QVERIFY2(fileBytes(file).contains("SavePrefix_Image=tissue"), fileBytes(file).constData());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(windowShown, QList<bool>{ true });
    QVERIFY2(boxes.at(0).contains(textById("ids_settingsnotstored").section(QStringLiteral("%s"), 0, 0)),
             qPrintable(boxes.at(0)));
    QVERIFY2(boxes.at(0).contains(QDir::toNativeSeparators(file)), qPrintable(boxes.at(0)));
    QVERIFY2(boxes.at(0).contains(reason), qPrintable(boxes.at(0)));
    QCOMPARE(fileBytes(file), content);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
