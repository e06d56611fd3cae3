/*
 * Tests a panel that edits the save settings for images and videos and makes file names from them.
 * One set of widgets serves both kinds: two radio buttons choose the kind shown, edits go to that
 * kind, and both draw on one counter. The tests load settings, work the widgets by their position
 * in the child list, and compare the settings read back, the preview and the names made. Making a
 * name moves the counter on and creates the folder but not the file; reading the preview leaves
 * the counter alone.
 */
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "base/kvsavepanel.h"
#include "base/texttable.h"

namespace {
SaveSettings settingsIn(const QString& folder)
{
    // Just the folders are set. The other fields keep their defaults, which give names like
    // `/img/0001.jpg` and `/vid/0003.mp4`.
    SaveSettings s;
    s.image.folder = folder + "/img";
    s.video.folder = folder + "/vid";
    return s;
}

QList<QComboBox*> combos(KvSavePanel& p)
{
    return p.findChildren<QComboBox*>(); // sub-folder, naming rule, file type (creation order)
}

QStringList itemsOf(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}
} // namespace

class TestKvSavePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Short texts make the composed entries easy to check: the year, month and day texts
        // become "Y(YYYY)\M(MM)\D(DD)" in the sub-folder list.
        m_texts = TextTable{ { "ids_nameformatnnnn", "Counter" }, { "ids_date", "Date" }, { "ids_year", "Y" },
                             { "ids_month", "M" }, { "ids_day", "D" }, { "ids_none", "None" } };
        installTextTable(m_texts);
    }
    void cleanupTestCase() { releaseTextTable(); }

    void listsAndDefaults()
    {
        // With 1 the panel offers the switch between image and video; with 0 its radio buttons
        // stay hidden.
        KvSavePanel panel(1);
        const auto c = combos(panel);
        QCOMPARE(c.size(), 3);
        QCOMPARE(itemsOf(c[0]), (QStringList{ "None", "Date(YYMMDD)", "Y(YYYY)\\M(MM)\\D(DD)" }));
        QCOMPARE(itemsOf(c[1]), (QStringList{ "yymmddHHMMSS", "yyyymmddHHMMSS", "yy-mm-dd-HH-MM-SS",
                                              "yyyy-mm-dd-HH-MM-SS", "Counter" }));
        // The list index is compared with the enum value, so the order of the entries and that of
        // the enum have to stay in step.
        QCOMPARE(c[1]->currentIndex(), int(eNameCounter));
        QCOMPARE(itemsOf(c[2]), (QStringList{ "jpg", "png", "tif", "fits" }));
        QVERIFY(c[2]->isEnabled());
        QCOMPARE(panel.counter(), 0);
        const SaveSettings s = panel.settings();
        QCOMPARE(s.image.namingRule, eNameCounter);
        QCOMPARE(s.video.namingRule, eNameCounter);
        QCOMPARE(s.image.fileType, int(eImageJpg));
    }

    void settingsRoundTripAndVideoList()
    {
        QTemporaryDir dir;
        SaveSettings in = settingsIn(dir.path());
        // The fields are folder, sub-folder rule, prefix, naming rule and file type. Image and
        // video differ in each of them, so a value that lands in the wrong kind shows up.
        in.image = { dir.path() + "/i", eSubFolderYearMonthDay, "pre", eNameLongDateTime, eImageFits };
        in.video = { dir.path() + "/v", eSubFolderDay, "vp", eNameDateTime, eVideoSer }; // not in the list
        KvSavePanel panel(1);
        panel.setSettings(in);
        // The first line edit is the folder, shown but not open to typing; the second is the
        // prefix.
        const auto lineEdits = panel.findChildren<QLineEdit*>();
        QCOMPARE(lineEdits[0]->text(), dir.path() + "/i");
        QVERIFY(!lineEdits[0]->isEnabled());
        QCOMPARE(lineEdits[1]->text(), QString("pre"));
        QCOMPARE(combos(panel)[2]->currentIndex(), int(eImageFits));

        auto radios = panel.findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        // The click refills the same widgets from the video settings and swaps the file type list.
        radios[1]->click(); // video
        QVERIFY(radios[1]->isChecked());
        QVERIFY(!radios[0]->isChecked());
        QCOMPARE(itemsOf(combos(panel)[2]), QStringList{ "mp4" });
        QVERIFY(!combos(panel)[2]->isEnabled());
        QCOMPARE(lineEdits[1]->text(), QString("vp"));
        QCOMPARE(combos(panel)[0]->currentIndex(), int(eSubFolderDay));

        const SaveSettings out = panel.settings();
        QCOMPARE(out.image.folder, in.image.folder);
        QCOMPARE(out.image.subFolderRule, eSubFolderYearMonthDay);
        QCOMPARE(out.image.prefix, QString("pre"));
        QCOMPARE(out.image.namingRule, eNameLongDateTime);
        QCOMPARE(out.image.fileType, int(eImageFits));
        // The list offers just mp4, so a type read back from the combo box would have lost the
        // loaded value.
        QCOMPARE(out.video.fileType, int(eVideoSer)); // still ser
        QCOMPARE(out.video.prefix, QString("vp"));
        const QString name = panel.makeFileName(SaveSettings::Video); // the short date, one folder per day
        QCOMPARE(QFileInfo(name).absolutePath(), dir.path() + "/v/" + QDate::currentDate().toString("yyMMdd"));
        QVERIFY(QFileInfo(name).fileName().startsWith("vp"));
        QVERIFY(name.endsWith(".ser"));
        // "vp" is 2 characters, the date and time as yymmddHHMMSS are 12, and ".ser" is 4, which
        // makes 18.
        QCOMPARE(QFileInfo(name).fileName().size(), 2 + 12 + 4);
    }

    void editsGoToTheShownKind()
    {
        QTemporaryDir dir;
        KvSavePanel panel(1);
        panel.setSettings(settingsIn(dir.path()));
        auto* prefix = panel.findChildren<QLineEdit*>()[1];
        prefix->setText("shot_");
        combos(panel)[2]->setCurrentIndex(eImagePng);
        // The number is 0001 with the counter at 0: the preview shows the number that comes next.
        QVERIFY(panel.previewText().endsWith("/img/shot_0001.png"));
        panel.findChildren<QRadioButton*>()[1]->click();
        // The same line edit now stands for the video prefix, so this text must leave the image's
        // "shot_" as it is.
        prefix->setText("clip_");
        QVERIFY(panel.previewText().endsWith("/vid/clip_0001.mp4"));
        const SaveSettings s = panel.settings();
        QCOMPARE(s.image.prefix, QString("shot_"));
        QCOMPARE(s.image.fileType, int(eImagePng));
        QCOMPARE(s.video.prefix, QString("clip_"));
        QCOMPARE(s.video.fileType, int(eVideoMp4));
    }

    void counterNamesAndSharedCounter()
    {
        QTemporaryDir dir;
        KvSavePanel panel(0);
        panel.setSettings(settingsIn(dir.path()));
        // The counter is raised before it is used, so 0 gives 0001. The call also creates the img
        // folder, which the file opened next needs.
        QCOMPARE(panel.makeFileName(SaveSettings::Image), dir.path() + "/img/0001.jpg");
        QFile f(dir.path() + "/img/0002.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The counter is now 2 and 0002.jpg exists. The number is not skipped: "(1)" is added to
        // the name instead.
        QCOMPARE(panel.makeFileName(SaveSettings::Image), dir.path() + "/img/0002(1).jpg");
        // The video goes on with 3 because the counter is not kept per kind.
        QCOMPARE(panel.makeFileName(SaveSettings::Video), dir.path() + "/vid/0003.mp4");
        panel.setCounter(0);
        // 0001 comes again without "(1)", as the first call gave out the name but wrote no file.
        QCOMPARE(panel.makeFileName(SaveSettings::Image), dir.path() + "/img/0001.jpg");
        // Without the kind switch the buttons are not shown.
        for (auto* r : panel.findChildren<QRadioButton*>())
            QVERIFY(!r->isVisibleTo(&panel));
    }

    // The preview names the file the next save writes: the panel's own
    // counter, and "(n)" where that name is taken.
    void previewShowsTheNextName()
    {
        QTemporaryDir dir;
        KvSavePanel panel(1);
        panel.setSettings(settingsIn(dir.path()));
        QCOMPARE(panel.previewText(), dir.path() + "/img/0001.jpg");
        QVERIFY(QDir().mkpath(dir.path() + "/img"));
        QFile taken(dir.path() + "/img/0001.jpg");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        // The file appeared behind the panel's back; loading the settings again makes the preview
        // look at the folder anew.
        panel.setSettings(panel.settings()); // as before every run of its dialog
        QCOMPARE(panel.previewText(), dir.path() + "/img/0001(1).jpg");
        // The name made equals the one previewed, and the counter is now 1, so the next preview
        // shows 0002.
        QCOMPARE(panel.makeFileName(SaveSettings::Image), dir.path() + "/img/0001(1).jpg");
        QCOMPARE(panel.previewText(), dir.path() + "/img/0002.jpg");
        // The counter is shared by both kinds.
        panel.findChildren<QRadioButton*>()[1]->click();
        QCOMPARE(panel.previewText(), dir.path() + "/vid/0002.mp4");
        panel.findChildren<QRadioButton*>()[0]->click();
        panel.setCounter(0);
        // Setting the counter refreshes the preview by itself, and the taken 0001.jpg leads to
        // "(1)" again.
        QCOMPARE(panel.previewText(), dir.path() + "/img/0001(1).jpg");
    }

    void makeNameStoresSubFolderListIntoShownKind()
    {
        QTemporaryDir dir;
        KvSavePanel panel(1);
        panel.setSettings(settingsIn(dir.path()));
        panel.findChildren<QRadioButton*>()[1]->click(); // video shown
        {
            // The list moves without telling the panel: only making a name
            // stores its index.
            const QSignalBlocker quiet(combos(panel)[0]);
            combos(panel)[0]->setCurrentIndex(eSubFolderDay);
        }
        QCOMPARE(panel.settings().video.subFolderRule, eSubFolderNone);
        // An image name is made while video is shown. The list's index goes to the video settings,
        // as the kind on show, so the image name gets no day folder.
        const QString name = panel.makeFileName(SaveSettings::Image);
        QCOMPARE(name, dir.path() + "/img/0001.jpg"); // image settings used
        QCOMPARE(panel.settings().video.subFolderRule, eSubFolderDay);
        QCOMPARE(panel.settings().image.subFolderRule, eSubFolderNone);
    }

    void unsafePrefixStaysInFolder()
    {
        QTemporaryDir dir;
        KvSavePanel panel(0);
        SaveSettings s = settingsIn(dir.path());
        // Joined to the img folder as it stands, this prefix would climb two levels, out of the
        // temporary folder. The check is on the folder of the result, not on the spelling of the
        // file name.
        s.image.prefix = "../../evil/";
        panel.setSettings(s);
        const QString name = panel.makeFileName(SaveSettings::Image);
        QCOMPARE(QFileInfo(name).absolutePath(), dir.path() + "/img");
    }

    void folderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QFile f(dir.path() + "/plain");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        KvSavePanel panel(0);
        SaveSettings s;
        // "plain" is a file, so no folder can be made below it. The result is an empty name, and
        // the counter stays at 0, so a failed try uses up no number.
        s.image.folder = dir.path() + "/plain/below";
        panel.setSettings(s);
        QVERIFY(panel.makeFileName(SaveSettings::Image).isEmpty());
        QCOMPARE(panel.counter(), 0);
    }

private:
    TextTable m_texts;
};

QTEST_MAIN(TestKvSavePanel)
#include "tst_kvsavepanel.moc"
