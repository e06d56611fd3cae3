// Loading the two camera SDK libraries at start-up, and the program's exit
// when one of them is missing.
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "camera/sdkentrytable.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/standinlibrary.h"

namespace {
using kvtest::binDir;

// A program folder holding copies of the named files of the build's bin/.
bool makeFolder(const QTemporaryDir& dir, const QStringList& files)
{
    for (const QString& f : files) {
        const QString to = dir.path() + "/" + f;
        if (!QFile::copy(binDir() + "/" + f, to))
            return false;
        QFile::setPermissions(to, QFile::permissions(binDir() + "/" + f));
    }
    return true;
}
} // namespace

class TestSdkLoad : public QObject
{
    Q_OBJECT

private slots:
    void bothLibrariesFillTheTable();
    void missingLibraryFailsTheLoad_data();
    void missingLibraryFailsTheLoad();
    void programExitsWithoutWindowWhenALibraryIsMissing_data();
    void programExitsWithoutWindowWhenALibraryIsMissing();
};

void TestSdkLoad::bothLibrariesFillTheTable()
{
    SdkEntryTable table;
    QVERIFY(loadCameraSdkFrom(&table, binDir()));
    QCOMPARE(sdkTable(), &table);
    // Entries under the prefix "DllPrefix" gives, and the fixed network names.
    QVERIFY(table.Kovracam_Open);
    QVERIFY(table.Kovracam_get_AfParam);
    QVERIFY(table.Kovracam_IoControl);
    QVERIFY(table.Kovranam_Init);
    QVERIFY(table.Kovranam_Record);
    QVERIFY(table.MJPGDecoderDecode);
    QVERIFY(sdkEntry<void (*)()>(&SdkEntryTable::Kovracam_Snap));
}

void TestSdkLoad::missingLibraryFailsTheLoad_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("usbEntries");
    QTest::newRow("no network library") << QStringList { "libkovracam.so" } << true;
    // The network library is there, but after the USB library failed it is
    // not tried: its entries stay null.
    QTest::newRow("no USB library") << QStringList { "libkovranam.so" } << false;
    QTest::newRow("neither") << QStringList {} << false;
}

void TestSdkLoad::missingLibraryFailsTheLoad()
{
    QFETCH(QStringList, present);
    QFETCH(bool, usbEntries);
    QTemporaryDir dir;
    QVERIFY(makeFolder(dir, present));
    // Each library of the folder loads on its own, so an entry left null
    // below was not resolved, not unresolvable.
    for (const QString& f : present) {
        QLibrary lib(dir.path() + "/" + f);
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    }
    SdkEntryTable table;
    QVERIFY(!loadCameraSdkFrom(&table, dir.path()));
    QCOMPARE(table.Kovracam_Open != nullptr, usbEntries);
    QCOMPARE(table.Kovracam_IoControl != nullptr, usbEntries);
    QVERIFY(!table.Kovranam_Init);
    QVERIFY(!table.MJPGDecoderOpen);
    // The typed accessor hands out null instead of a pointer to call.
    QVERIFY(!sdkEntry<void (*)()>(&SdkEntryTable::Kovranam_Init));
}

void TestSdkLoad::programExitsWithoutWindowWhenALibraryIsMissing_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no network library") << QStringList { "libkovracam.so" } << 255;
    QTest::newRow("no USB library") << QStringList { "libkovranam.so" } << 255;
}

void TestSdkLoad::programExitsWithoutWindowWhenALibraryIsMissing()
{
    QFETCH(QStringList, present);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(makeFolder(dir, present + QStringList { "SirevoLITE" }));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Under AddressSanitizer the short run keeps full malloc stacks, so that
    // the leak suppressions can name the Qt functions behind its one-off
    // allocations.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
    p.setProcessEnvironment(env);
    p.start(dir.path() + "/SirevoLITE", QStringList());
    QVERIFY(p.waitForStarted(kvtest::kWaitMs));
    // With a library missing main() returns at once; a window would keep
    // the program running until the time-out.
    QVERIFY2(p.waitForFinished(kvtest::kWaitMs), "the program kept running");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestSdkLoad)
#include "tst_sdkload.moc"
