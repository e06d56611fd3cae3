// Loading the two camera SDK libraries at start-up, and the program's exit
// when one of them is missing.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "camera/sdkentrytable.h"

namespace {
QString binDir()
{
    return QString::fromLocal8Bit(qgetenv("KV_BIN_DIR"));
}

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
    QTest::newRow("no network library") << QStringList { "libkovracam.so" };
    QTest::newRow("no USB library") << QStringList { "libkovranam.so" };
    QTest::newRow("neither") << QStringList {};
}

void TestSdkLoad::missingLibraryFailsTheLoad()
{
    QFETCH(QStringList, present);
    QTemporaryDir dir;
    QVERIFY(makeFolder(dir, present));
    SdkEntryTable table;
    QVERIFY(!loadCameraSdkFrom(&table, dir.path()));
    // The entries of a library that is not there stay null, and the typed
    // accessor hands out null instead of a pointer to call.
    QVERIFY(!table.Kovranam_Init);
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
    p.start(dir.path() + "/SirevoLITE", QStringList());
    QVERIFY(p.waitForStarted());
    // With a library missing main() returns at once; a window would keep
    // the program running until the time-out.
    QVERIFY2(p.waitForFinished(10000), "the program kept running");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestSdkLoad)
#include "tst_sdkload.moc"
