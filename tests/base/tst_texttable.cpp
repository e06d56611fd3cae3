/*
 * Tests how interface texts are loaded from XML language files into a table and found by id. The
 * loader reads the chosen language first, then lets the English file fill in the ids still
 * missing; English as the chosen language is read once, in replacing mode. A file that is
 * malformed, too deep or too large adds nothing, and the loader returns a notice naming what it
 * could not read. The language files are written anew before each test, because tests overwrite,
 * delete or replace them. The last tests cover lookup through the installed table and the shipped
 * English file.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "base/texttable.h"

namespace {
void writeFile(const QString& path, const QByteArray& content)
{
    // Opening for writing empties an existing file, so a test can replace one made earlier. The
    // content is flushed when `f` leaves scope, so it can be read once this returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestTextTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The temporary folder itself lives as long
    // as the test object, so files that are not rewritten here stay for later tests.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.path() + "/i18n";
        QVERIFY(QDir().mkpath(m_folder));
        QDir(m_folder + "/en.xml").removeRecursively(); // a test may leave a folder in its place
        // `ids_dup` stands here twice and so tells the mode: "second" wins when entries replace,
        // "first" when they just fill gaps.
        writeFile(m_folder + "/en.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><language>"
                  "<string><str id=\"ids_open\" val=\"Open\"/><str id=\"ids_close\" val=\"Close\"/>"
                  "<str id=\"ids_dup\" val=\"first\"/><str id=\"ids_dup\" val=\"second\"/></string>"
                  "<dialog><dlg id=\"IDD_PROMTSAVE\"><str id=\"com\" val=\"Save changes?\"/></dlg></dialog>"
                  "</language>");
        // The root has another name than in the English file, which makes no difference to the
        // reading. The literal is split after `\x9f` because the "e" that follows is a hex digit
        // and would become part of the escape.
        writeFile(m_folder + "/de.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sprache>"
                  "<all><str id=\"ids_close\" val=\"Schlie\xc3\x9f" "en\"/><str id=\"ids_dup\" val=\"all\"/></all>"
                  "<string><str id=\"ids_dup\" val=\"string\"/><str val=\"no id\"/><str id=\"ids_noval\"/></string>"
                  "<dialog><str id=\"ids_direct\" val=\"direkt\"/>"
                  "<dlg id=\"IDD_PROMTSAVE\"><str id=\"com\" val=\"Speichern?\"/><other><str id=\"deep\" val=\"x\"/></other></dlg></dialog>"
                  "<menu><str id=\"com\" val=\"Men&#252;\"/><str id=\"ids_dup\" val=\"menu\"/></menu>"
                  "<all><str id=\"ids_second_all\" val=\"ignored\"/></all>"
                  "</sprache>");
        // The end tag of the root is missing, while the entry itself is complete.
        writeFile(m_folder + "/bad.xml", "<language><string><str id=\"ids_open\" val=\"broken\"/></string>");
        // A file outside the language folder that an unsafe code would reach.
        writeFile(m_dir.path() + "/x.xml", "<l><string><str id=\"ids_open\" val=\"outside\"/></string></l>");
        writeFile(m_folder + "/sub.xml", "<l><string><str id=\"ids_open\" val=\"sub\"/></string></l>");
    }

    void chosenLanguageThenEnglishForMissingIds()
    {
        TextTable t;
        loadLanguageFrom(&t, m_folder, "de");
        QCOMPARE(t.value("ids_open"), QString("Open"));                       // only English has it
        QCOMPARE(t.value("ids_close"), QString::fromUtf8("Schlie\xc3\x9f" "en")); // German kept
        QCOMPARE(t.value("IDD_PROMTSAVE.com"), QString("Speichern?"));
        QCOMPARE(t.value("ids_dup"), QString("menu")); // all, string, dialog, menu: the later wins
        // An id inside a `dlg` gets the dialog's id in front, as in "IDD_PROMTSAVE.com"; under
        // `menu` it stays bare, so the two "com" entries do not collide.
        QCOMPARE(t.value("com"), QString::fromUtf8("Men\xc3\xbc"));           // bare id under menu
        QCOMPARE(t.value("ids_direct"), QString("direkt"));
        // The first `all` section counts, and a second one is passed over.
        QVERIFY(!t.contains("ids_second_all"));
        // "deep" sits in another element inside the `dlg`, not directly below it, so it is found
        // neither bare nor with the prefix.
        QVERIFY(!t.contains("deep"));
        QVERIFY(!t.contains("IDD_PROMTSAVE.deep"));
        // An entry without an id is stored under the empty id.
        QCOMPARE(t.value(""), QString("no id"));
        // An entry without a text still exists. Its value is as empty as that of an unknown id, so
        // `contains` is needed to tell them apart.
        QVERIFY(t.contains("ids_noval"));
        QCOMPARE(t.value("ids_noval"), QString());
    }

    void englishAloneIsReadInReplacingMode()
    {
        TextTable t;
        loadLanguageFrom(&t, m_folder, "en");
        QCOMPARE(t.value("ids_dup"), QString("second"));
        // `ids_open`, `ids_close`, `ids_dup` and "IDD_PROMTSAVE.com"; the repeated id counts once.
        QCOMPARE(t.size(), 4);
    }

    void codeComparedCaseSensitively()
    {
        // "EN" is not "en": its own file is read first, then English fills in.
        writeFile(m_folder + "/EN.xml", "<l><string><str id=\"ids_open\" val=\"OPEN\"/></string></l>");
        TextTable t;
        loadLanguageFrom(&t, m_folder, "EN");
        QCOMPARE(t.value("ids_open"), QString("OPEN"));
        QCOMPARE(t.value("ids_close"), QString("Close"));
        // "first" shows that the English file ran as the filling pass. Had "EN" been taken for
        // "en", the replacing pass would have given "second".
        QCOMPARE(t.value("ids_dup"), QString("first"));
    }

    void malformedFileContributesNothing()
    {
        TextTable t;
        // `false` makes entries replace those in the table. The entry before the error is
        // readable, yet it must not get in.
        parseLanguageFile(&t, m_folder + "/bad.xml", false);
        QVERIFY(t.isEmpty());
        loadLanguageFrom(&t, m_folder, "bad");
        QCOMPARE(t.value("ids_open"), QString("Open"));
        // The length is given because the content starts with a NUL: 3 bytes, then three each of
        // "<", ">" and "&" make 12.
        writeFile(m_folder + "/bin.xml", QByteArray("\x00\xff\xfe<<<>>>&&&", 12));
        TextTable u;
        parseLanguageFile(&u, m_folder + "/bin.xml", false);
        QVERIFY(u.isEmpty());
    }

    void missingFilesAndFolders()
    {
        TextTable t;
        loadLanguageFrom(&t, m_folder, "ja"); // no ja.xml: English everywhere
        QCOMPARE(t.value("ids_open"), QString("Open"));
        TextTable u;
        loadLanguageFrom(&u, m_dir.path() + "/nowhere", "de");
        // The folder does not exist, so English cannot fill in either, and the table stays empty.
        QVERIFY(u.isEmpty());
        parseLanguageFile(nullptr, m_folder + "/en.xml", false); // no table: nothing happens
    }

    void unsafeCodesLoadOnlyEnglish_data()
    {
        QTest::addColumn<QString>("code");
        // Joined to the folder and given ".xml", this code would lead to the file outside, and
        // `ids_open` would read "outside".
        QTest::newRow("parent") << "../x";
        QTest::newRow("dots") << "..";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "..\\x";
        QTest::newRow("absolute") << QString(m_dir.path() + "/x");
        QTest::newRow("drive") << "c:x";
        QTest::newRow("empty") << "";
        // The length 5 counts s, u, b, NUL and x. Without it the text would end at the NUL and
        // name the existing sub.xml, which gives "sub".
        QTest::newRow("nul") << QString::fromLatin1("sub\0x", 5);
    }
    void unsafeCodesLoadOnlyEnglish()
    {
        QFETCH(QString, code);
        TextTable t;
        loadLanguageFrom(&t, m_folder, code);
        QCOMPARE(t.value("ids_open"), QString("Open"));
        QCOMPARE(t.value("ids_dup"), QString("first")); // fill-only pass: the first definition stays
    }

    // Files too deep or too large are refused before their entries are
    // used, without recursion; the table stays as it was.
    void refusedFilesLeaveTheTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        // For depth 5 the loop adds two wrappers: root, a, a, string and str are the five levels.
        const auto nested = [](int depth) {
            // The root, wrappers, the string section and its "str" element
            // at the given depth (the root is level 1).
            QByteArray open, close;
            for (int i = 0; i < depth - 3; ++i) {
                open += "<a>";
                close.prepend("</a>");
            }
            return "<l>" + open + "<string><str id=\"ids_open\" val=\"deep\"/></string>" + close + "</l>";
        };
        QTest::newRow("at the depth limit") << nested(kMaxLanguageFileDepth) << int(LanguageFileStatus::Read);
        QTest::newRow("one level too deep") << nested(kMaxLanguageFileDepth + 1) << int(LanguageFileStatus::TooDeep);
        QByteArray deep = "<l>";
        // The depth is judged while reading: the answer is "too deep", not "malformed", although
        // the end tags are missing.
        for (int i = 0; i < 30000; ++i)
            deep += "<a>";
        QTest::newRow("30000 levels, never closed") << deep << int(LanguageFileStatus::TooDeep);
        QByteArray big = "<l><string><str id=\"ids_open\" val=\"big\"/>";
        const QByteArray comment = "<!--" + QByteArray(1000, 'x') + "-->";
        // Each comment adds 1007 bytes until the limit is passed. The file is otherwise
        // well-formed and shallow, so its size is the one ground for refusing it.
        while (big.size() <= kMaxLanguageFileBytes)
            big += comment;
        big += "</string></l>";
        QTest::newRow("past the size limit") << big << int(LanguageFileStatus::TooLarge);
        QTest::newRow("empty") << QByteArray() << int(LanguageFileStatus::Malformed);
    }
    void refusedFilesLeaveTheTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        writeFile(m_folder + "/xx.xml", content);
        TextTable t;
        // An entry that is already there shows the difference: a file that is read replaces it, a
        // refused one leaves it.
        t.insert("ids_open", "before");
        QCOMPARE(int(parseLanguageFile(&t, m_folder + "/xx.xml", false)), status);
        QCOMPARE(t.value("ids_open"), status == int(LanguageFileStatus::Read) ? QString("deep") : QString("before"));
        // One entry in both cases, as the file has the same id as the table.
        QCOMPARE(t.size(), 1);
    }

    // Whatever could not be read is said once, in English, naming the file;
    // English fills in wherever it can.
    void unreadFilesAreNamedInTheNotice_data()
    {
        QTest::addColumn<QString>("lang");
        // Empty keeps the English file, "remove" deletes it, and "dir" deletes it and puts a
        // folder in its place.
        QTest::addColumn<QString>("removeEnglish");
        QTest::addColumn<QStringList>("mentions");
        QTest::addColumn<QString>("openText");
        QTest::newRow("all read") << "de" << QString() << QStringList() << "Open";
        QTest::newRow("chosen missing") << "ja" << QString() << QStringList{ "ja.xml", "does not exist", "English" }
                                        << "Open";
        QTest::newRow("chosen malformed") << "bad" << QString() << QStringList{ "bad.xml", "not well-formed" }
                                          << "Open";
        QTest::newRow("chosen not a code") << "../x" << QString() << QStringList{ "../x", "English" } << "Open";
        QTest::newRow("chosen unreadable") << "dir" << QString() << QStringList{ "dir.xml", "cannot be opened" }
                                           << "Open";
        QTest::newRow("English missing") << "en" << "remove" << QStringList{ "en.xml", "does not exist" }
                                         << QString();
        // The German file is read, but it has no `ids_open`, so without English that text stays
        // empty.
        QTest::newRow("English unreadable") << "de" << "dir" << QStringList{ "en.xml", "cannot be opened" }
                                            << QString();
    }
    void unreadFilesAreNamedInTheNotice()
    {
        QFETCH(QString, lang);
        QFETCH(QString, removeEnglish);
        QFETCH(QStringList, mentions);
        QFETCH(QString, openText);
        // A folder in place of a file cannot be opened as one.
        QVERIFY(QDir().mkpath(m_folder + "/dir.xml"));
        if (!removeEnglish.isEmpty()) {
            QVERIFY(QFile::remove(m_folder + "/en.xml"));
            if (removeEnglish == "dir")
                QVERIFY(QDir().mkpath(m_folder + "/en.xml"));
        }
        TextTable t;
        const QString notice = loadLanguageFrom(&t, m_folder, lang);
        if (mentions.isEmpty())
            QVERIFY2(notice.isEmpty(), qPrintable(notice));
        // Looks for parts of the notice, not its full wording, so the sentences may change as long
        // as the file and the reason are named.
        for (const QString& m : mentions)
            QVERIFY2(notice.contains(m), qPrintable(notice));
        QCOMPARE(t.value("ids_open"), openText);
    }

    void lookupThroughTheProcessWideTable()
    {
        TextTable t;
        // Without an installed table a lookup gives an empty text.
        QVERIFY(textById("ids_open").isEmpty());
        QCOMPARE(installTextTable(t), &t);
        // Loaded after installing, and still found below: the process-wide pointer refers to this
        // very table.
        loadLanguageFrom(&t, m_folder, "en");
        QCOMPARE(textById("ids_open"), QString("Open"));
        QCOMPARE(textById("IDD_PROMTSAVE.com"), QString("Save changes?"));
        QVERIFY(textById("ids_unknown").isEmpty());
        // Has to come before `t` leaves scope, or later lookups would go to a destroyed table.
        releaseTextTable();
        QVERIFY(textById("ids_open").isEmpty());
    }

    // The shipped English file is well-formed and defines the texts that the
    // core's own widgets look up.
    void shippedEnglishFile()
    {
        // The shipped file is found through the environment, so the test is skipped where the
        // variable is not set.
        const QString src = qEnvironmentVariable("KV_SOURCE_DIR");
        if (src.isEmpty())
            QSKIP("KV_SOURCE_DIR not set");
        TextTable t;
        parseLanguageFile(&t, src + "/i18n/en.xml", false);
        const char* ids[] = { "ids_yes", "ids_no", "ids_cancel", "ids_ok", "IDD_PROMTSAVE.yes", "IDD_PROMTSAVE.no",
                              "IDD_SFT.con", "IDD_SFT.res", "IDD_AUTO.dir", "IDD_AUTO.base", "IDD_AUTO.sub",
                              "IDD_AUTO.for", "IDD_AUTO.pre", "ids_file", "ids_ftype", "ids_quicksave", "ids_record",
                              "ids_nameformatnnnn", "ids_none", "ids_date", "ids_year", "ids_month", "ids_day",
                              "ids_abbrum", "ids_calibrate", "ids_perimeter", "ids_layer0", "ids_linestyle" };
        // An unknown id gives an empty text and no error, so a missing entry would show up as a
        // blank caption. The id is passed as the failure message to name the one that is missing.
        for (const char* id : ids)
            QVERIFY2(!t.value(id).isEmpty(), id);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
