/*
 * Checks how a save path is built from a folder, an optional dated subfolder, a prefix, a stamp
 * and an extension. makeFileName creates the folder, advances the caller's counter when the naming
 * rule uses it, and steps aside for files that already exist. previewName builds a similar path
 * without touching the disk or a counter. The tests work in temporary folders and pass a fixed
 * time, so the expected names can be written out in full.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/savenaming.h"

namespace {
// Year, month, day, hour, minute and second all differ, so parts in the wrong order show up in a
// stamp, and the 7 seconds show the padding to two digits.
const QDateTime kWhen(QDate(2026, 12, 13), QTime(21, 45, 7));

// Creates an empty file to occupy a name. The ASSERT needs a void function and on failure leaves
// only this helper, not the test that called it.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The other settings keep their defaults, which the tests rely on: counter naming, no subfolder,
// no prefix, and jpg for images or mp4 for videos.
SaveKindSettings inFolder(const QString& folder)
{
    SaveKindSettings s;
    s.folder = folder;
    return s;
}
} // namespace

TEST(SaveNaming, CounterRuleCountsAndAvoidsExistingNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SaveKindSettings s = inFolder(dir.path());
    // The counter holds the last number used and is raised before the name is made, so 0 gives
    // 0001.
    int counter = 0;
    const QString first = SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen);
    EXPECT_EQ(first, dir.path() + "/0001.jpg");
    touch(dir.path() + "/0002.jpg");
    // A taken name gets a number in brackets, while the counter moves on by one per call. With
    // 0003.jpg and 0003(1).jpg both present the result is 0003(2).jpg, and after three calls the
    // counter is 3.
    EXPECT_EQ(SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen), dir.path() + "/0002(1).jpg");
    touch(dir.path() + "/0003.jpg");
    touch(dir.path() + "/0003(1).jpg");
    EXPECT_EQ(SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen), dir.path() + "/0003(2).jpg");
    EXPECT_EQ(counter, 3);
}

TEST(SaveNaming, CounterIsSharedByBothKinds)
{
    QTemporaryDir dir;
    SaveKindSettings image = inFolder(dir.path()), video = inFolder(dir.path());
    int counter = 0;
    EXPECT_EQ(QFileInfo(SaveNaming::makeFileName(image, SaveSettings::Image, counter, kWhen)).fileName(), "0001.jpg");
    EXPECT_EQ(QFileInfo(SaveNaming::makeFileName(video, SaveSettings::Video, counter, kWhen)).fileName(), "0002.mp4");
    // Four digits are a minimum width, not a limit: 9999 goes on to 10000 rather than wrapping or
    // being cut.
    counter = 9999;
    EXPECT_EQ(QFileInfo(SaveNaming::makeFileName(image, SaveSettings::Image, counter, kWhen)).fileName(), "10000.jpg");
}

TEST(SaveNaming, StampsOfTheDateRules)
{
    // Only the counter rule uses the number 42, padded to 0042. A rule outside the enum gives an
    // empty stamp.
    const struct { eNamingRule rule; const char* stamp; } cases[] = {
        { eNameDateTime, "261213214507" }, { eNameLongDateTime, "20261213214507" },
        { eNameDashedDateTime, "26-12-13-21-45-07" }, { eNameLongDashedDateTime, "2026-12-13-21-45-07" },
        { eNameCounter, "0042" }, { eNamingRule(5), "" }, { eNamingRule(-1), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveNaming::stamp(c.rule, kWhen, 42), QString::fromLatin1(c.stamp)) << c.rule;
}

TEST(SaveNaming, SubFoldersAreCreated)
{
    QTemporaryDir dir;
    SaveKindSettings s = inFolder(dir.path());
    s.namingRule = eNameLongDateTime;
    s.subFolderRule = eSubFolderYearMonthDay;
    s.prefix = "p_";
    int counter = 0;
    EXPECT_EQ(SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen),
              dir.path() + "/26/12/13/p_20261213214507.jpg");
    EXPECT_TRUE(QFileInfo(dir.path() + "/26/12/13").isDir());
    EXPECT_EQ(counter, 0) << "date rules leave the counter alone";

    // The day rule makes one folder, 261213, where the previous rule nested three. The counter is
    // still 0 after the date-named file, so this name starts at 0001.
    s.subFolderRule = eSubFolderDay;
    s.namingRule = eNameCounter;
    EXPECT_EQ(SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen), dir.path() + "/261213/p_0001.jpg");
    // An unknown subfolder rule adds nothing, and the path is the base folder itself.
    s.subFolderRule = eSubFolderRule(7);
    EXPECT_EQ(SaveNaming::folderPath(s, SaveSettings::Image, kWhen.date()), dir.path());
}

TEST(SaveNaming, Extensions)
{
    using S = SaveSettings;
    // Each kind has its own fallback for an unknown type: .jpg for images and .ser for videos,
    // although the default video type is mp4.
    const struct { S::Kind kind; int type; const char* ext; } cases[] = {
        { S::Image, eImageJpg, ".jpg" }, { S::Image, eImagePng, ".png" }, { S::Image, eImageTif, ".tif" },
        { S::Image, eImageFits, ".fits" }, { S::Image, 9, ".jpg" },
        { S::Video, eVideoMp4, ".mp4" }, { S::Video, eVideoSer, ".ser" }, { S::Video, -1, ".ser" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveNaming::extension(c.kind, c.type), QString::fromLatin1(c.ext)) << c.kind << " " << c.type;
}

TEST(SaveNaming, PrefixCannotLeaveTheFolder)
{
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    // Separators of both styles, an absolute path, a drive-like colon, wildcards and a control
    // character. None of them may change the folder or make the name empty.
    const char* prefixes[] = { "../", "..\\..\\x", "/etc/", "a/b", "c:d", "q?*|<>\"", "tab\there" };
    for (const char* p : prefixes) {
        SaveKindSettings s = inFolder(root);
        s.prefix = QString::fromLatin1(p);
        int counter = 0;
        const QString name = SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen);
        ASSERT_FALSE(name.isEmpty()) << p;
        // A separator left in the prefix would become part of the path, and absolutePath() would
        // then differ from root.
        EXPECT_EQ(QFileInfo(name).absolutePath(), root) << p << " -> " << name.toStdString();
        EXPECT_TRUE(QFileInfo(name).fileName().endsWith("0001.jpg")) << name.toStdString();
        EXPECT_TRUE(SaveNaming::previewName(s, SaveSettings::Image, kWhen).startsWith(root + "/")) << p;
    }
    // The slash becomes an underscore and the dots stay, since without a separator they are
    // ordinary characters of a file name. Spaces, hyphens and accented letters are kept too.
    EXPECT_EQ(SaveNaming::safePrefix("../x"), ".._x");
    EXPECT_EQ(SaveNaming::safePrefix(QString::fromUtf8("Probe \u00e9-1")), QString::fromUtf8("Probe \u00e9-1"));
}

TEST(SaveNaming, FolderThatCannotBeMadeGivesNoNameAndKeepsTheCounter)
{
    QTemporaryDir dir;
    touch(dir.path() + "/file");
    // A plain file stands where a parent folder would be needed, so "sub" cannot be created. The
    // empty name reports the failure, and the counter stays at 5 so that no number is skipped.
    const SaveKindSettings s = inFolder(dir.path() + "/file/sub");
    int counter = 5;
    EXPECT_TRUE(SaveNaming::makeFileName(s, SaveSettings::Image, counter, kWhen).isEmpty());
    EXPECT_EQ(counter, 5);
}

TEST(SaveNaming, PreviewNeitherCreatesNorCounts)
{
    QTemporaryDir dir;
    SaveKindSettings s = inFolder(dir.path() + "/new");
    s.subFolderRule = eSubFolderDay;
    s.fileType = eImagePng;
    // previewName takes no counter and shows 0001 under the counter rule. The folder is part of
    // the preview although it does not exist, which the last check confirms is still so.
    EXPECT_EQ(SaveNaming::previewName(s, SaveSettings::Image, kWhen), dir.path() + "/new/261213/0001.png");
    s.namingRule = eNameLongDashedDateTime;
    EXPECT_EQ(SaveNaming::previewName(s, SaveSettings::Image, kWhen), dir.path() + "/new/261213/2026-12-13-21-45-07.png");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/new"));
}

TEST(SaveNaming, EmptyFolderFallsBackToTheUsersFolder)
{
    SaveKindSettings s;
    const QString folder = SaveNaming::folderPath(s, SaveSettings::Image, kWhen.date());
    // The fallback folder depends on the user and the machine, so only its properties are checked:
    // an absolute path that is not the root of the file system.
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(folder));
    EXPECT_NE(folder, "/");
}
