/*
 * Checks that application settings survive a trip through the settings store and that stored
 * values the program cannot use are replaced or clamped and reported. A typical test puts values
 * into the store, either through QSettings or by writing the file as text, lets a new AppSettings
 * object read() them, and compares its members and its list of ignored items. Tests of saving call
 * write() and then read with a second object, so the values must come from the store and not from
 * memory. The store and the global screen DPI are shared by the tests, so both are reset before a
 * test or data row runs. Smaller tests cover DPI scaling, rounded division, the choice of language
 * and the free functions for single settings.
 */
#include <QtTest>

#include <QSettings>
#include <functional>

#include "base/appglobals.h"
#include "base/appsettings.h"
#include "base/settingsstore.h"
#include "base/shapecolors.h"
#include "base/texttable.h"
#include "base/unithelpers.h"
#include "tests/support/programsettings.h"

namespace {
// A member of the settings as the tests compare it.
using Member = std::function<QVariant(const AppSettings&)>;

// Writes a calibration array: `size` as its count, `present` entries.
void writeCalibrations(const QVariant& size, int present)
{
    // The keys are spelled out instead of using beginWriteArray(), so that the count and the
    // entries can disagree: size 5 with present 3 leaves three entries under a count of five.
    QSettings s = kvtest::programSettings();
    // QSettings numbers array entries from 1 in the store, so entry 1, named "1X", becomes index 0
    // of the list that is read.
    for (int i = 1; i <= present; ++i) {
        s.setValue(QStringLiteral("Calibration/%1/Magnification").arg(i), QStringLiteral("%1X").arg(i));
        s.setValue(QStringLiteral("Calibration/%1/Resolution").arg(i), 1000.0 * i);
        s.setValue(QStringLiteral("Calibration/%1/Unit").arg(i), 2);
    }
    // The count is a QVariant so that a caller can also store a text, such as "many" or a number
    // too large for int.
    s.setValue("Calibration/size", size);
}
} // namespace

// Lets QTest carry a Member in a data column and QFETCH take it out again. The macro specialises a
// Qt template and so has to stand at global scope, outside the namespace that holds the alias.
Q_DECLARE_METATYPE(Member)

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before a test function, and again for every data row, so a row cannot see
    // what the row before it stored. sync() brings the emptied state to the file at once, ahead of
    // tests that write that file by hand. At 96 DPI dpiScaled() returns a size unchanged.
    void init()
    {
        QSettings s = kvtest::programSettings();
        s.clear();
        s.sync();
        kv::g_screenDpi = 96;
    }
    // Runs after a failed test too. A failing QCOMPARE returns from the test function at once, so
    // a reset at the end of the function itself would be skipped.
    void cleanup() { kv::g_screenDpi = 96; }

    // The expected size is size * dpi / 96, rounded to the nearest whole number: 22 at 144 DPI
    // gives 33, and 22 at 120 DPI gives 27.5 and so 28.
    void dpiScaled_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scaled");
        QTest::newRow("96 22") << 96 << 22 << 22;
        QTest::newRow("96 48") << 96 << 48 << 48;
        QTest::newRow("120 22") << 120 << 22 << 28; // 27.5 rounds up
        QTest::newRow("120 48") << 120 << 48 << 60;
        QTest::newRow("144 22") << 144 << 22 << 33;
        QTest::newRow("144 48") << 144 << 48 << 72;
        QTest::newRow("120 -22") << 120 << -22 << -28; // halves away from zero
        QTest::newRow("120 1") << 120 << 1 << 1;       // 1.25
        QTest::newRow("144 1") << 144 << 1 << 2;       // 1.5
        QTest::newRow("144 -1") << 144 << -1 << -2;
    }
    void dpiScaled()
    {
        QFETCH(int, dpi);
        QFETCH(int, size);
        QFETCH(int, scaled);
        kv::g_screenDpi = dpi;
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it inside the class.
        QCOMPARE(::dpiScaled(size), scaled);
    }

    // The function gives a * b / c, rounded with halves away from zero, and -1 when there is no
    // usable result: a zero divisor, or a quotient such as 3000000000 that is past the int range.
    void mulDivEdges()
    {
        QCOMPARE(mulDivRound(5, 3, 0), -1);
        QCOMPARE(mulDivRound(2000000000, 3, 2), -1); // does not fit: MulDiv's -1
        QCOMPARE(mulDivRound(7, -3, 2), -11);       // -10.5
        // The product is 2^32, which no 32-bit integer holds, while the quotient 2^29 fits. The
        // multiplication therefore has to be done in a wider type.
        QCOMPARE(mulDivRound(1 << 30, 4, 8), 1 << 29);
    }

    // init() has emptied the store, so read() finds no keys and what is compared here are the
    // defaults. Other tests rely on them, for example that the column flags start as on.
    void firstStartDefaults()
    {
        AppSettings a;
        a.read();
        QCOMPARE(a.calibrationIndex, 1);
        QVERIFY(a.measureWithLayer);
        QCOMPARE(a.panelWidth, 320);
        QCOMPARE(a.saveRulesImage, eNameCounter);
        QCOMPARE(a.saveRulesVideo, eNameCounter);
        QVERIFY(!a.savePathImage.isEmpty());
        QVERIFY(!a.settingLang.isEmpty());
        // language() is static and works without an AppSettings object. It has to arrive at the
        // same code as read(), although this test has not called write().
        QCOMPARE(AppSettings::language(), a.settingLang);
        QCOMPARE(a.measureState.size(), 19);
        QVERIFY(!a.measureState.contains(false));
        QCOMPARE(a.defaultProperties.size(), 25);
        // The position in the list is the shape number that defaultShapeColor() takes, so the
        // order of the 25 entries matters as well as their count.
        for (int i = 0; i < 25; ++i) {
            QCOMPARE(a.defaultProperties[i].color, defaultShapeColor(i));
            QCOMPARE(a.defaultProperties[i].width, 0);
        }
        QVERIFY(a.calibrations.isEmpty());
    }

    // Where firstStartDefaults shows a default, the value set here differs from it, so a member
    // that write() or read() leaves out shows up as its default.
    void writeThenReadRoundTrip()
    {
        AppSettings a;
        a.read();
        a.defaultWorkDir = "/data/work";
        a.triggerShowMode = eTriggerShowFiles;
        a.calibrationIndex = 3;
        a.measureWithLayer = false;
        // Has to lie between 320 and 640, the limits at 96 DPI, or read() would clamp it and the
        // comparison would fail.
        a.panelWidth = 500;
        a.savePathImage = "/data/img";
        a.saveSubPathImage = eSubFolderYearMonthDay;
        // Contains the place marker of QString::arg() on purpose: a prefix has to come back as
        // plain text, with its %1 still in it.
        a.savePrefixImage = "p%1";
        a.saveRulesImage = eNameLongDateTime;
        a.saveTypeImage = eImageFits;
        a.savePathVideo = "/data/vid";
        a.saveTypeVideo = eVideoSer;
        a.triggerDelay = 77;
        a.userValue = 42;
        a.settingLang = "de";
        a.measureState[10] = false; // the perimeter column
        a.defaultProperties[3].color = QColor(1, 2, 3);
        a.defaultProperties[3].width = 5;
        a.defaultProperties[3].style = 2;
        a.calibrations = { { "10X", 123456.5, eUnitMicrometre }, { "My lens", 7.25, eUnitInch } };
        a.write();

        AppSettings b;
        b.read();
        QCOMPARE(b.defaultWorkDir, QString("/data/work"));
        QCOMPARE(b.triggerShowMode, eTriggerShowFiles);
        QCOMPARE(b.calibrationIndex, 3);
        QCOMPARE(b.measureWithLayer, false);
        QCOMPARE(b.panelWidth, 500);
        // saveSettings() gathers the separate image and video members into one record. Checking
        // through it covers both the stored keys and this mapping.
        const SaveSettings save = b.saveSettings();
        QCOMPARE(save.image.folder, QString("/data/img"));
        QCOMPARE(save.image.subFolderRule, eSubFolderYearMonthDay);
        QCOMPARE(save.image.prefix, QString("p%1"));
        QCOMPARE(save.image.namingRule, eNameLongDateTime);
        QCOMPARE(save.image.fileType, int(eImageFits));
        QCOMPARE(save.video.folder, QString("/data/vid"));
        QCOMPARE(save.video.fileType, int(eVideoSer));
        QCOMPARE(b.triggerDelay, 77);
        QCOMPARE(b.userValue, 42);
        QCOMPARE(b.settingLang, QString("de"));
        QCOMPARE(AppSettings::language(), QString("de"));
        QCOMPARE(b.measureState, a.measureState);
        QCOMPARE(b.defaultProperties[3].color, QColor(1, 2, 3));
        QCOMPARE(b.defaultProperties[3].width, 5);
        QCOMPARE(b.defaultProperties[3].style, 2);
        // The neighbour of the changed entry keeps its default, which shows that entries are not
        // shifted by one between the list and the one-based array in the store.
        QCOMPARE(b.defaultProperties[4].color, defaultShapeColor(4));
        QCOMPARE(b.calibrations.size(), 2);
        QCOMPARE(b.calibrations[1].magnification, QString("My lens"));
        QCOMPARE(b.calibrations[0].resolution, 123456.5);
        QCOMPARE(b.calibrations[1].unit, int(eUnitInch));
        // Each column flag has a key of its own, so the list order and the key names must stay in
        // step: index 10 belongs to MeasureState_Perimeter, and index 11 to MeasureState_Area in
        // the test of unusable values.
        QCOMPARE(kvtest::programSettings().value("MeasureState_Perimeter").toBool(), false);

        // The record of the save panels maps back onto the same keys.
        SaveSettings changed = save;
        changed.video.prefix = "clip";
        changed.video.namingRule = eNameDateTime;
        b.setSaveSettings(changed);
        QCOMPARE(b.savePrefixVideo, QString("clip"));
        QCOMPARE(b.saveRulesVideo, eNameDateTime);
        // Only the video half of the record was changed, so the image members have to come through
        // setSaveSettings() as they were.
        QCOMPARE(b.savePathImage, QString("/data/img"));
    }

    // The limits are 320 and 640 at 96 DPI and grow with the screen's DPI: at 120 they are 400 and
    // 800. A stored 900 therefore reads as 640 on one screen and 800 on the other.
    void panelWidthIsClamped_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("96 low") << 96 << 100 << 320;
        QTest::newRow("96 high") << 96 << 900 << 640;
        QTest::newRow("96 inside") << 96 << 480 << 480;
        QTest::newRow("120 low") << 120 << 100 << 400;
        QTest::newRow("120 high") << 120 << 900 << 800;
    }
    void panelWidthIsClamped()
    {
        QFETCH(int, dpi);
        QFETCH(int, stored);
        QFETCH(int, read);
        // Must be set before read(), which works out the limits from the DPI in force at that
        // moment.
        kv::g_screenDpi = dpi;
        {
            // The inner block ends the life of this object before read() runs; its destructor
            // writes pending changes out.
            QSettings s = kvtest::programSettings();
            s.setValue("PanelWidth", stored);
        }
        AppSettings a;
        a.read();
        QCOMPARE(a.panelWidth, read);
    }

    // A stored resolution no microscope can have is not used: the entry
    // keeps its place and name and measures in pixels.
    void storedResolutionIsBounded_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("10X") << QVariant(2e6) << 2e6;
        QTest::newRow("none") << QVariant(0.0) << 0.0;
        // This and the next value are not zero, so a test for zero alone would let them through,
        // yet dividing by them overflows: 1 / 1e-320 is past the largest double, about 1.8e308.
        QTest::newRow("denormal") << QVariant(5e-324) << 0.0;
        QTest::newRow("tiny") << QVariant(1e-320) << 0.0;
        QTest::newRow("huge") << QVariant(1e308) << 0.0;
        // Stored as text, which Qt converts to a real infinity, and "nan" in the next row to a
        // real NaN. NaN compares false with every bound, so a check that only asks whether the
        // value is below or above a limit does not catch it.
        QTest::newRow("infinite") << QVariant(QStringLiteral("inf")) << 0.0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("nan")) << 0.0;
        QTest::newRow("negative") << QVariant(-4e6) << 0.0;
    }
    void storedResolutionIsBounded()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, read);
        {
            QSettings s = kvtest::programSettings();
            s.beginWriteArray("Calibration", 2);
            s.setArrayIndex(0);
            // An ordinary entry ahead of the odd one, to show that a rejected resolution leaves
            // its neighbour alone and does not shorten the list.
            s.setValue("Magnification", "4X");
            s.setValue("Resolution", 1e6);
            s.setValue("Unit", 2);
            s.setArrayIndex(1);
            s.setValue("Magnification", "odd");
            s.setValue("Resolution", stored);
            s.setValue("Unit", 2);
            s.endArray();
        }
        AppSettings a;
        a.read();
        QCOMPARE(a.calibrations.size(), 2);
        QCOMPARE(a.calibrations.at(0).resolution, 1e6);
        QCOMPARE(a.calibrations.at(1).magnification, QString("odd"));
        // For doubles QCOMPARE allows a small relative difference, but against 0.0 that allowance
        // is zero, so a leftover 1e-320 would still fail here.
        QCOMPARE(a.calibrations.at(1).resolution, read);
    }

    // The list holds the entries that are there, up to the most it keeps,
    // whatever count the file claims; a count past them is said.
    void calibrationCountIsBounded_data()
    {
        // The number read is the smallest of the claimed count, the entries present and
        // kMaxCalibrations. A note is due when the claim is larger than that: 5 claimed with 3
        // present reads 3 and is noted, while 2 claimed with 4 present reads 2 in silence.
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("noted");
        QTest::newRow("thirty million") << QVariant(30000000) << 2 << 2 << true;
        QTest::newRow("a hundred thousand") << QVariant(100000) << 2 << 2 << true;
        QTest::newRow("past the int range") << QVariant(QStringLiteral("99999999999")) << 1 << 1 << true;
        QTest::newRow("more than are there") << QVariant(5) << 3 << 3 << true;
        QTest::newRow("as many as are there") << QVariant(3) << 3 << 3 << false;
        QTest::newRow("fewer than are there") << QVariant(2) << 4 << 2 << false;
        QTest::newRow("past the most kept") << QVariant(kMaxCalibrations + 5) << kMaxCalibrations + 5
                                            << kMaxCalibrations << true;
        // A negative count or a text gives an empty list although two entries are present: entries
        // are not looked for beyond what the count allows.
        QTest::newRow("negative") << QVariant(-1) << 2 << 0 << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 2 << 0 << true;
    }
    void calibrationCountIsBounded()
    {
        QFETCH(QVariant, size);
        QFETCH(int, present);
        QFETCH(int, read);
        QFETCH(bool, noted);
        writeCalibrations(size, present);
        AppSettings a;
        a.read();
        QCOMPARE(a.calibrations.size(), read);
        for (int i = 0; i < read; ++i)
            QCOMPARE(a.calibrations.at(i).magnification, QStringLiteral("%1X").arg(i + 1));
        // The expected note has the form of a line in the INI file, where a backslash separates
        // the parts of a key below its section.
        const QStringList wanted = noted ? QStringList{ "Calibration\\size=" + size.toString() } : QStringList();
        QCOMPARE(a.ignored, wanted);
    }

    // A stored value the program cannot use gets its default (an amount past
    // a limit: the limit) and is noted as the file writes it.
    void unusableValuesAreBounded_data()
    {
        // The member column holds a function that picks one member out of AppSettings, so a single
        // test body serves members of different types. A new setting needs only a picker and its
        // rows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Member>("member");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<bool>("noted");
        const Member showMode = [](const AppSettings& a) { return QVariant(a.triggerShowMode); };
        const Member rules = [](const AppSettings& a) { return QVariant(a.saveRulesImage); };
        const Member subPath = [](const AppSettings& a) { return QVariant(a.saveSubPathVideo); };
        const Member imageType = [](const AppSettings& a) { return QVariant(a.saveTypeImage); };
        const Member videoType = [](const AppSettings& a) { return QVariant(a.saveTypeVideo); };
        const Member user = [](const AppSettings& a) { return QVariant(a.userValue); };
        const Member counter = [](const AppSettings& a) { return QVariant(a.counterValue); };
        const Member delay = [](const AppSettings& a) { return QVariant(a.triggerDelay); };
        const Member debouncer = [](const AppSettings& a) { return QVariant(a.debouncerTimeG0); };
        const Member layer = [](const AppSettings& a) { return QVariant(a.measureWithLayer); };
        // value() gives a default-made item when the index is past the end, so a list that is too
        // short does not lead to a read outside it.
        const Member area = [](const AppSettings& a) { return QVariant(a.measureState.value(11)); };
        const Member index = [](const AppSettings& a) { return QVariant(a.calibrationIndex); };
        const Member width = [](const AppSettings& a) { return QVariant(a.defaultProperties.value(3).width); };
        const Member style = [](const AppSettings& a) { return QVariant(a.defaultProperties.value(3).style); };
        const Member colour = [](const AppSettings& a) { return QVariant(a.defaultProperties.value(3).color); };
        // A choice outside its range falls back to the default and not to the nearest valid
        // number: 7 becomes 0 here, and naming rule 9 becomes 4.
        QTest::newRow("show mode") << "Trigger_ShowMode" << QVariant(7) << showMode << QVariant(0) << true;
        // A number held as text is valid, since an INI file gives its plain values back as
        // strings.
        QTest::newRow("show mode inside") << "Trigger_ShowMode" << QVariant("2") << showMode << QVariant(2) << false;
        QTest::newRow("naming rule") << "SaveRules_Image" << QVariant(9) << rules << QVariant(4) << true;
        QTest::newRow("naming rule negative") << "SaveRules_Image" << QVariant(-1) << rules << QVariant(4) << true;
        // A fraction is refused as a whole. Cutting it down to 1 would silently select a different
        // naming rule.
        QTest::newRow("naming rule not whole") << "SaveRules_Image" << QVariant("1.5") << rules << QVariant(4) << true;
        QTest::newRow("sub-folder rule") << "SaveSubPath_Video" << QVariant(3) << subPath << QVariant(0) << true;
        QTest::newRow("image type") << "SaveType_Image" << QVariant(4) << imageType << QVariant(0) << true;
        QTest::newRow("video type ser") << "SaveType_Video" << QVariant(5) << videoType << QVariant(5) << false;
        // Amounts, unlike choices, go to the nearer limit: 150 becomes 99, and -5 in the next row
        // becomes 0.
        QTest::newRow("user value") << "UserValue" << QVariant(150) << user << QVariant(99) << true;
        QTest::newRow("user value below") << "UserValue" << QVariant(-5) << user << QVariant(0) << true;
        QTest::newRow("counter never chosen") << "CounterValue" << QVariant(0) << counter << QVariant(0) << false;
        QTest::newRow("counter") << "CounterValue" << QVariant(4000) << counter << QVariant(1023) << true;
        QTest::newRow("trigger delay") << "TriggerDelay" << QVariant(20000000) << delay << QVariant(15000000) << true;
        QTest::newRow("debouncer text") << "DebouncerTime_G0" << QVariant("abc") << debouncer << QVariant(0) << true;
        QTest::newRow("layer flag") << "MeasureWithLayer" << QVariant("maybe") << layer << QVariant(true) << true;
        QTest::newRow("layer off") << "MeasureWithLayer" << QVariant("false") << layer << QVariant(false) << false;
        QTest::newRow("column flag") << "MeasureState_Area" << QVariant("x") << area << QVariant(true) << true;
        QTest::newRow("column off") << "MeasureState_Area" << QVariant(0) << area << QVariant(false) << false;
        QTest::newRow("calibration index") << "CalibrationIndex" << QVariant(5000000) << index
                                           << QVariant(kMaxCalibrations) << true;
        // Entry 4 in the store is index 3 in the list, hence value(3) in the pickers. No count is
        // stored beside this key, so the entry has to be read without one.
        QTest::newRow("pen width") << "Default_Property/4/DefaultWidth" << QVariant(50) << width << QVariant(8) << true;
        QTest::newRow("pen style") << "Default_Property/4/DefaultStyle" << QVariant(9) << style << QVariant(0) << true;
        QTest::newRow("pen colour") << "Default_Property/4/DefaultColor" << QVariant("nocolour") << colour
                                    << QVariant(defaultShapeColor(3)) << true;
        QTest::newRow("pen colour name") << "Default_Property/4/DefaultColor" << QVariant("#102030") << colour
                                         << QVariant(QColor(0x10, 0x20, 0x30)) << false;
    }
    void unusableValuesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(Member, member);
        QFETCH(QVariant, read);
        QFETCH(bool, noted);
        // The temporary QSettings object is destroyed at the end of this statement, so the value
        // is written out before read() starts.
        kvtest::programSettings().setValue(key, stored);
        AppSettings a;
        a.read();
        QCOMPARE(member(a), read);
        // Turns the key into its form in the file: "Default_Property/4/DefaultWidth" with 50 is
        // expected as "Default_Property\4\DefaultWidth=50".
        const QString item = QString(key).replace('/', '\\') + "=" + stored.toString();
        QCOMPARE(a.ignored, noted ? QStringList{ item } : QStringList());
    }

    // A colour in the store's own form whose colour model byte is damaged:
    // the store makes a colour of it that has no model, which is ignored
    // like any unusable value. The first row is the form as written.
    void damagedColourModelIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QColor>("read");
        QTest::addColumn<bool>("noted");
        QTest::newRow("rgb") << QByteArray("\\x1") << QColor(0x10, 0x20, 0x30) << false;
        QTest::newRow("none") << QByteArray("\\0") << defaultShapeColor(3) << true;
        QTest::newRow("one past the last") << QByteArray("\\x6") << defaultShapeColor(3) << true;
        QTest::newRow("41") << QByteArray("\\x29") << defaultShapeColor(3) << true;
        QTest::newRow("negative") << QByteArray("\\xff") << defaultShapeColor(3) << true;
    }
    void damagedColourModelIsIgnored()
    {
        QFETCH(QByteArray, model);
        QFETCH(QColor, read);
        QFETCH(bool, noted);
        // The file is written by hand because setValue() with a QColor would produce only the
        // store's regular form. The temporary settings object serves just to give the file name.
        QFile file(kvtest::programSettings().fileName());
        // QFile creates a file but not its folders, and the folder may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The backslashes are doubled so that the escape sequences reach the file as text and are
        // decoded by QSettings when it reads them, not by the compiler.
        file.write("[Default_Property]\n4\\DefaultColor=@Variant(\\0\\0\\0\\x43" + model
                   + "\\xff\\xff\\x10\\x10\\x20\\x20\\x30\\x30\\0\\0)\nsize=4\n");
        file.close();
        AppSettings a;
        a.read();
        QCOMPARE(a.defaultProperties.value(3).color, read);
        // For a colour without a model the note ends in the name of the stored type, where the
        // notes in the test above end in the stored text.
        QCOMPARE(a.ignored,
                 noted ? QStringList{ "Default_Property\\4\\DefaultColor=@QColor" } : QStringList());
    }

    // A value the store would read as a list of two thousand million
    // entries: making room for them fails inside the store whenever the
    // section is first read, before any value of ours can be checked. It is
    // ignored and said, and the rest of its section is read.
    void foreignStoredKindIsIgnored()
    {
        QFile file(kvtest::programSettings().fileName());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A good value stands on each side of the bad one, so the test fails both when reading
        // stops at the bad line and when the whole section is dropped.
        file.write("[General]\nUserValue=7\nTriggerDelay=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\nCounterValue=9\n");
        file.close();
        AppSettings a;
        a.read();
        QCOMPARE(a.userValue, 7);
        QCOMPARE(a.counterValue, 9);
        // The member has to keep the value that a newly constructed object has before any read().
        QCOMPARE(a.triggerDelay, AppSettings().triggerDelay);
        QCOMPARE(a.ignored, QStringList{ "TriggerDelay=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)" });
    }

    void calibrationUnitIsBounded()
    {
        writeCalibrations(2, 2);
        // Replaces the valid unit that the helper stored for the second entry. Only the unit falls
        // back, to 0; the entry itself stays in the list.
        kvtest::programSettings().setValue("Calibration/2/Unit", 9);
        AppSettings a;
        a.read();
        QCOMPARE(a.calibrations.size(), 2);
        QCOMPARE(a.calibrations.at(0).unit, 2);
        QCOMPARE(a.calibrations.at(1).unit, 0);
        QCOMPARE(a.ignored, QStringList{ "Calibration\\2\\Unit=9" });
    }

    // What was ignored is said in one line, the first few by name; the
    // values in force are what the next close writes, so the next start
    // has nothing to say.
    void ignoredIsSaidOnce()
    {
        // ignoredNotice() takes its wording from the installed text table and puts the items in
        // place of %1, so the table has to be there before the notice is asked for.
        TextTable texts{ { "ids_settingsignored", "Ignored: %1" } };
        installTextTable(texts);
        writeCalibrations(30000000, 1);
        {
            QSettings s = kvtest::programSettings();
            // Seven bad pen styles, 41 to 47, and the bad calibration count make eight notes. The
            // notice names five of them and gives the other three as (+3).
            for (int i = 1; i <= 7; ++i)
                s.setValue(QStringLiteral("Default_Property/%1/DefaultStyle").arg(i), 40 + i);
        }
        AppSettings a;
        a.read();
        QCOMPARE(a.ignored.size(), 8);
        QCOMPARE(a.ignoredNotice(), QStringLiteral("Ignored: Default_Property\\1\\DefaultStyle=41, "
                                                   "Default_Property\\2\\DefaultStyle=42, "
                                                   "Default_Property\\3\\DefaultStyle=43, "
                                                   "Default_Property\\4\\DefaultStyle=44, "
                                                   "Default_Property\\5\\DefaultStyle=45 (+3)"));
        // The calibration count is noted after the pen styles, which is why it is among the items
        // the notice only counts.
        QCOMPARE(a.ignored.last(), QStringLiteral("Calibration\\size=30000000"));
        a.write();
        AppSettings b;
        b.read();
        // write() stored the values in force, so the claimed thirty million has become a count of
        // 1 and the styles are valid again.
        QVERIFY2(b.ignored.isEmpty(), qPrintable(b.ignored.join(' ')));
        QVERIFY(b.ignoredNotice().isEmpty());
        QCOMPARE(b.calibrations.size(), 1);
        releaseTextTable();
    }

    // A store that holds fewer shapes than the program has, three here, is filled up on reading:
    // indexes 0 to 2 come from the store and the rest get their defaults.
    void defaultPropertiesAlwaysTwentyFive()
    {
        {
            QSettings s = kvtest::programSettings();
            s.beginWriteArray("Default_Property", 3);
            for (int i = 0; i < 3; ++i) {
                s.setArrayIndex(i);
                // Colour and width differ from entry to entry, so an entry in the wrong place is
                // noticed: index 2 must have red 20 and width 3.
                s.setValue("DefaultColor", QColor(10 * i, 0, 0));
                s.setValue("DefaultWidth", i + 1);
            }
            s.endArray();
        }
        AppSettings a;
        a.read();
        QCOMPARE(a.defaultProperties.size(), 25);
        QCOMPARE(a.defaultProperties[2].color, QColor(20, 0, 0));
        QCOMPARE(a.defaultProperties[2].width, 3);
        QCOMPARE(a.defaultProperties[3].color, defaultShapeColor(3));
        a.write();
        QSettings s = kvtest::programSettings();
        // beginReadArray() returns the stored count, which shows that write() saved the filled-up
        // list and not just the three entries found.
        QCOMPARE(s.beginReadArray("Default_Property"), 25);
        s.setArrayIndex(24);
        QCOMPARE(s.value("DefaultColor").value<QColor>(), defaultShapeColor(24));
        s.endArray();
    }

    // Writing a shorter array with QSettings replaces the keys it covers and the count, but does
    // not by itself remove higher entries. write() has to clear these, or entries 3 to 5 would
    // stay in the file.
    void shrunkCalibrationListLeavesNoStaleEntries()
    {
        AppSettings a;
        a.read();
        for (int i = 0; i < 5; ++i)
            a.calibrations.append({ QString("%1X").arg(i), 1000.0 * (i + 1), 2 });
        a.write();
        a.calibrations = a.calibrations.mid(0, 2);
        a.write();
        QSettings s = kvtest::programSettings();
        QCOMPARE(s.beginReadArray("Calibration"), 2);
        s.endArray();
        // The count alone would not reveal leftovers. childGroups() lists the numbered entries
        // really stored; "size" is a key and so is not among them.
        s.beginGroup("Calibration");
        QCOMPARE(s.childGroups(), (QStringList{ "1", "2" }));
        s.endGroup();
        AppSettings b;
        b.read();
        QCOMPARE(b.calibrations.size(), 2);
        // The names were made from i starting at 0, so the second entry is "1X".
        QCOMPARE(b.calibrations[1].magnification, QString("1X"));
    }

    void columnFlagsWrittenOnlyWhenComplete()
    {
        AppSettings a;
        a.read();
        // Two flags instead of the full nineteen. The store was emptied by init() and read() is
        // not followed by another write, so a key found below could come only from this write().
        a.measureState = { false, false };
        a.write();
        QVERIFY(!kvtest::programSettings().contains("MeasureState_Visible"));
    }

    // The country decides for Chinese and Portuguese: zh_TW and zh_HK give hant, pt_BR gives ptbr.
    // For German it does not matter, as de_AT gives de, and Dutch, which has no code of its own
    // here, falls back to en.
    void languageFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("taiwan") << "zh_TW" << "hant";
        QTest::newRow("hong kong") << "zh_HK" << "hant";
        QTest::newRow("china") << "zh_CN" << "hans";
        QTest::newRow("brazil") << "pt_BR" << "ptbr";
        QTest::newRow("portugal") << "pt_PT" << "pt";
        QTest::newRow("dutch") << "nl_NL" << "en";
        QTest::newRow("german") << "de_AT" << "de";
        QTest::newRow("ukrainian") << "uk_UA" << "uk";
    }
    void languageFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(AppSettings::languageForLocale(QLocale(locale)), code);
    }

    void readSettingInRange_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("missing") << QVariant() << qint64(10);
        QTest::newRow("above") << QVariant(250) << qint64(100);
        QTest::newRow("below") << QVariant(-5) << qint64(0);
        QTest::newRow("inside") << QVariant(42) << qint64(42);
        // A stored text is not treated like a missing key: it reads as 0 and not as the fallback
        // 10.
        QTest::newRow("not a number") << QVariant("abc") << qint64(0);
        // The low 32 bits of 2^40 are all zero, so a value cut to int would read as 0 instead of
        // being clamped to 100.
        QTest::newRow("64-bit") << QVariant(qint64(1) << 40) << qint64(100);
    }
    void readSettingInRange()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, expected);
        // An invalid QVariant stands for a missing key, so nothing is stored. Passing it to
        // setValue() would create the key.
        if (stored.isValid()) {
            QSettings s = kvtest::programSettings();
            s.setValue("CamX/Key", stored);
        }
        QCOMPARE(::readSettingInRange("CamX", "Key", 10, 0, 100), expected);
    }

    void writeSettingRoundTrip()
    {
        // Cut to 32 bits this number would come back as 3. The upper limit of 2^50 used below is
        // high enough not to clamp it.
        const qint64 big = (qint64(1) << 40) + 3;
        writeSetting("PanelStatus", "Exposure", big);
        // The group name has spaces and a #, which QSettings must escape in the file and turn back
        // on reading.
        writeSetting("My Camera #1", "Gain", -7);
        QCOMPARE(::readSettingInRange("PanelStatus", "Exposure", 0, 0, qint64(1) << 50), big);
        QCOMPARE(::readSettingInRange("My Camera #1", "Gain", 0, -100, 100), qint64(-7));
        // The same key under another group is not found, so the fallback 5 is returned.
        QCOMPARE(::readSettingInRange("Other", "Gain", 5, -100, 100), qint64(5));
        // Minimum above maximum: large values get the maximum, small ones the minimum.
        QCOMPARE(clampSetting(50, 60, 40), qint64(40));
        QCOMPARE(clampSetting(30, 60, 40), qint64(60));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the code moc
// generates for it has to be included below, after the class.
QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
