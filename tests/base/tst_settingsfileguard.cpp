/*
 * Tests the clean-up of an INI settings file: entries whose value holds a serialized variant other
 * than a colour are taken out and reported, and the rest of the file stays byte for byte. Each row
 * writes a file, runs the clean-up, compares the report and the remaining bytes, and then opens
 * the result with `QSettings`. Another test fills the disk to show that a failed rewrite leaves
 * the old file whole. A missing file gives an empty report and is not created.
 */
#include <QtTest>

#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include "base/settingsfileguard.h"
#include "tests/support/fulldisk.h"

// Each row: a settings file, what stays of it, and what is said to be
// ignored. The colour line is the form the store writes for a colour.
class TestSettingsFileGuard : public QObject
{
    Q_OBJECT

private slots:
    void foreignValuesAreTakenOut_data()
    {
        // The doubled backslashes put the escapes into the file as text, so the file holds `\x43`
        // as four characters. That escape is the kind of the value, here a colour.
        const QByteArray colour = "4\\DefaultColor=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\x10\\x10  00\\0\\0)\n";
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("colour") << "[Default_Property]\n" + colour << "[Default_Property]\n" + colour
                                << QStringList();
        // `C` is the character with code 0x43, so this is the same kind in another spelling and
        // has to be kept too.
        QTest::newRow("colour with the kind as a letter")
            << QByteArray("[General]\nPen=@Variant(\\0\\0\\0C\\x1\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n")
            << QByteArray("[General]\nPen=@Variant(\\0\\0\\0C\\x1\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n") << QStringList();
        // The four ff bytes are an element count of 4294967295. Just this line goes: the colour
        // before it and `size=5` after it stay.
        QTest::newRow("list of four thousand million")
            << "[Default_Property]\n" + colour + "5\\DefaultColor=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\nsize=5\n"
            << "[Default_Property]\n" + colour + "size=5\n"
            << QStringList{ "Default_Property\\5\\DefaultColor=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)" };
        // Keys of the General section are reported without a section name. The other lines keep
        // their `\r\n`, and the report leaves the line end out.
        QTest::newRow("pixmap, in General, windows line ends")
            << QByteArray("[General]\r\nUserValue=5\r\nDefaultWorkDir=@Variant(\\0\\0\\0\\x41\\0)\r\nTriggerDelay=3\r\n")
            << QByteArray("[General]\r\nUserValue=5\r\nTriggerDelay=3\r\n")
            << QStringList{ "DefaultWorkDir=@Variant(\\0\\0\\0\\x41\\0)" };
        // The report keeps the quotes but not the spaces around "=". One variant among the
        // elements takes out the whole entry, and the section header stays even when nothing is
        // left below it.
        QTest::newRow("quoted, spaced, a list's second element")
            << QByteArray("[A]\nx = \"@Variant(\\0\\0\\0\\b)\"\ny=a, @Variant(\\0\\0\\0\\v\\0)\n")
            << QByteArray("[A]\n")
            << QStringList{ "A\\x=\"@Variant(\\0\\0\\0\\b)\"", "A\\y=a, @Variant(\\0\\0\\0\\v\\0)" };
        // "@@" is how `QSettings` writes a text that begins with "@". The other lines hold the
        // mark inside quotes, in a comment and in the middle of a value, none of which starts an
        // element.
        QTest::newRow("texts that only look like it")
            << QByteArray("[General]\nSavePrefix_Image=@@Variant(\\0)\nSavePath_Image=\"a,@Variant(b\"\n"
                          "; k=@Variant(\\0)\nMagnification=10X @Variant(\n")
            << QByteArray("[General]\nSavePrefix_Image=@@Variant(\\0)\nSavePath_Image=\"a,@Variant(b\"\n"
                          "; k=@Variant(\\0)\nMagnification=10X @Variant(\n")
            << QStringList();
        // The reported value is cut at 40 characters: 9 for "@Variant(", 6 for the three `\0`, 4
        // for `\x46` and 21 of the 100 letters, followed by an ellipsis.
        QTest::newRow("long value, last line without end")
            << QByteArray("[B]\nk=@Variant(\\0\\0\\0\\x46") + QByteArray(100, 'a') + ")"
            << QByteArray("[B]\n")
            << QStringList{ "B\\k=@Variant(\\0\\0\\0\\x46" + QString(21, 'a') + QChar(0x2026) };
    }
    void foreignValuesAreTakenOut()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, kept);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("settings.conf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        QCOMPARE(SettingsFileGuard::removeForeignValues(path), said);
        // Opened without the text flag, so line ends are compared as they are on disk.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kept);
        f.close();
        // What stays, the store reads.
        QSettings s(path, QSettings::IniFormat);
        s.allKeys();
        QCOMPARE(s.status(), QSettings::NoError);
    }

    // Where the file cannot be written without them it stays byte for byte;
    // the values are still given, with the reason. A file without any is
    // not written, so there is nothing to say.
    void fullDiskKeepsTheFile()
    {
        kvtest::FullDisk disk;
        KVTEST_QT_NEED_DISK(disk.isReady(), disk);
        const QString path = QString::fromStdString(disk.path()) + "/settings.conf";
        const QByteArray file = "[General]\nUserValue=5\nDefaultWorkDir=@Variant(\\0\\0\\0\\x41\\0)\n";
        const QString clean = QString::fromStdString(disk.path()) + "/clean.conf";
        // Both files have to be there before the disk is filled, since there is no room for them
        // afterwards.
        for (const QString& p : { path, clean }) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(p == path ? file : QByteArray("[General]\nUserValue=5\n"));
        }
        QVERIFY(disk.fill());
        // A starting text that is neither a reason nor empty shows that the call sets `error`
        // itself.
        QString error = QStringLiteral("stale");
        QCOMPARE(SettingsFileGuard::removeForeignValues(path, &error),
                 QStringList{ "DefaultWorkDir=@Variant(\\0\\0\\0\\x41\\0)" });
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(disk.spaceError())));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
        // Hidden files are listed too, so a temporary file left by the failed rewrite would be
        // noticed. The filler belongs to the disk helper and is taken off the list.
        QStringList left = QDir(QString::fromStdString(disk.path())).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QString::fromLatin1(kvtest::FullDisk::fillerName()));
        QCOMPARE(left, (QStringList{ "clean.conf", "settings.conf" }));
        // `error` still holds the reason from the first call, so this also shows that it is
        // cleared when there is nothing to report.
        QCOMPARE(SettingsFileGuard::removeForeignValues(clean, &error), QStringList());
        QCOMPARE(error, QString());
    }

    void missingFileIsNoMatter()
    {
        QTemporaryDir dir;
        // The error pointer may be left out, as here.
        QCOMPARE(SettingsFileGuard::removeForeignValues(dir.filePath("none.conf")), QStringList());
        QVERIFY(!QFile::exists(dir.filePath("none.conf")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFileGuard)
#include "tst_settingsfileguard.moc"
