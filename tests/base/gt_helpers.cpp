/*
 * Checks the time, unit, naming and text helpers against small tables of inputs and expected
 * results, with out-of-range input beside the ordinary cases. The time, pixel size, image suffix
 * and character width tests need no setup. The tests on WithTexts read captions through a text
 * table that the fixture installs before each of them and releases afterwards. Its short made-up
 * captions, such as "Vis" for the plain "Visible", show whether a helper took the table's text or
 * the plain name.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/measurenames.h"
#include "base/shapecolors.h"
#include "base/shapenames.h"
#include "base/texthelpers.h"
#include "base/texttable.h"
#include "base/timehelpers.h"
#include "base/unithelpers.h"

TEST(TimeHelpers, SplitMicroseconds)
{
    // The second row sets the four lowest parts to 1: 25 h is 90000 s, 1 min 1 s adds 61 s, and
    // the remaining 1001 us split into 1 ms and 1 us. Hours do not wrap into days, so 25 and 100
    // come back whole.
    const struct { quint64 us; uint h, m, s; int ms; uint u; } cases[] = {
        { 0, 0, 0, 0, 0, 0 },
        { 90061001001ull, 25, 1, 1, 1, 1 },
        { 3599999999ull, 0, 59, 59, 999, 999 },
        { 3600000000ull * 100 + 999, 100, 0, 0, 0, 999 },
    };
    for (const auto& c : cases) {
        // The outputs start at 9, a value no row expects, so a part that splitMicroseconds leaves
        // unwritten fails even where the right answer is 0.
        uint h = 9, m = 9, s = 9, u = 9;
        int ms = 9;
        splitMicroseconds(c.us, h, m, s, ms, u);
        EXPECT_EQ(h, c.h) << c.us;
        EXPECT_EQ(m, c.m) << c.us;
        EXPECT_EQ(s, c.s) << c.us;
        EXPECT_EQ(ms, c.ms) << c.us;
        EXPECT_EQ(u, c.u) << c.us;
    }
}

TEST(TimeHelpers, ExposureLog2BothWays)
{
    // The result is the base-2 logarithm of the time in seconds, with the fraction cut toward
    // zero: 300000 us is 0.3 s, whose logarithm is about -1.74, and gives -1. Zero and negative
    // times give the same -19 as 1 us, so no logarithm of a non-positive number gets out.
    const struct { int us; int log2; } toLog[] = { { 1000000, 0 }, { 500000, -1 }, { 300000, -1 }, { 2000000, 1 },
                                                   { 20000, -5 }, { 1, -19 }, { 0, -19 }, { -7, -19 } };
    for (const auto& c : toLog) {
        // exposureToLog2 takes its argument by reference and overwrites the microseconds with the
        // result it also returns, so it needs a variable of its own here.
        int v = c.us;
        EXPECT_EQ(exposureToLog2(v), c.log2) << c.us;
        EXPECT_EQ(v, c.log2) << "stored back for " << c.us;
    }
    // The way back is 2^n seconds in whole microseconds: -13 gives 1000000 / 8192 = 122.07, stored
    // as 122. At 40 the product exceeds an int and is held at INT_MAX; at -40 it is below one
    // microsecond and becomes 0.
    const struct { int log2; int us; } toUs[] = { { 0, 1000000 }, { -1, 500000 }, { -13, 122 }, { 3, 8000000 },
                                                  { 40, INT_MAX }, { -40, 0 } };
    for (const auto& c : toUs) {
        int v = c.log2;
        log2ToExposure(v);
        EXPECT_EQ(v, c.us) << c.log2;
    }
}

TEST(UnitHelpers, PixelsPerMeter)
{
    // The first argument is the resolution in pixels per metre, and the result is the length of
    // one pixel in the given unit: units per metre divided by resolution. At 1e6 that is 1e6 / 1e6
    // = 1 micrometre, or 1e9 / 1e6 = 1000 nanometres.
    EXPECT_DOUBLE_EQ(pixelsPerMeter(1e6, eUnitMicrometre), 1.0);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(1e6, eUnitNanometre), 1000.0);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(1e6, eUnitMillimetre), 0.001);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(1e6, eUnitCentimetre), 1e-4);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(2.0, eUnitMetre), 0.5);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(100.0 / 2.54, eUnitInch), 1.0);
    // The pixel unit and numbers outside the enum ignore the resolution and give a factor of 1.
    for (int unit : { int(eUnitPixel), 7, -1 })
        EXPECT_DOUBLE_EQ(pixelsPerMeter(12345.0, eLengthUnit(unit)), 1.0) << unit;
    // No resolution in force: lengths stay in pixels rather than becoming infinite.
    EXPECT_DOUBLE_EQ(pixelsPerMeter(0.0, eUnitMicrometre), 1.0);
    EXPECT_DOUBLE_EQ(pixelsPerMeter(-5.0, eUnitMillimetre), 1.0);
}

class WithTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is a member of the fixture, so it stays alive through the test body and until
        // TearDown has released it.
        m_table = TextTable{ { "ids_abbrum", "um!" }, { "ids_calibrate", "Calib" }, { "ids_line", "Line" },
                             { "ids_rect", "Rect" }, { "ids_label", "Lbl" }, { "ids_text", "Txt" },
                             { "ids_layer0", "Vis" }, { "ids_lock", "Lck" }, { "ids_type", "Typ" },
                             { "ids_name", "Nam" }, { "ids_linewidth", "LW" }, { "ids_linecolor", "LC" },
                             { "ids_linestyle", "LS" }, { "ids_sheet2", "Ctr" }, { "ids_sheet7", "Sta" },
                             { "ids_sheet8", "End" }, { "ids_sheet4", "Area" } };
        installTextTable(m_table);
    }
    void TearDown() override { releaseTextTable(); }
    TextTable m_table;
};

TEST_F(WithTexts, UnitSuffix)
{
    // Indexed by the unit's number. Only the micrometre text comes from the installed table here,
    // hence "um!"; 7 is no known unit and falls back to "px".
    const char* expected[] = { "px", "nm", "um!", "mm", "cm", "m", "inch", "px" };
    for (int u = 0; u < 8; ++u)
        EXPECT_EQ(unitSuffix(eLengthUnit(u)), QString::fromUtf8(expected[u])) << u;
}

TEST_F(WithTexts, ShapeVocabulary)
{
    EXPECT_EQ(shapeTypeName(0), "Rect");
    EXPECT_EQ(shapeTypeName(24), "Calib");
    // Type names and group names cover different numbers: 24 has a type name but no group, while
    // 25 has a group but no type name. The missing ones are null strings, which is stricter than
    // empty.
    EXPECT_TRUE(shapeGroupName(24).isNull());
    EXPECT_EQ(shapeGroupName(3), "Line");
    EXPECT_EQ(shapeGroupName(25), "Line");
    EXPECT_EQ(shapeGroupName(26), "Line");
    EXPECT_TRUE(shapeTypeName(25).isNull());
    EXPECT_TRUE(shapeTypeName(27).isNull());
    EXPECT_TRUE(shapeGroupName(-1).isNull());
    EXPECT_EQ(shapeShortName(2), "Py");
    EXPECT_EQ(shapeShortName(20), "Tc");
    EXPECT_EQ(shapeShortName(26), "L");
    EXPECT_TRUE(shapeShortName(24).isEmpty());
    EXPECT_TRUE(shapeShortName(99).isEmpty());
    EXPECT_EQ(defaultShapeColor(0), QColor("blue"));
    EXPECT_EQ(defaultShapeColor(17), QColor("black"));
    EXPECT_EQ(defaultShapeColor(24), QColor("red"));
    // A number without a default colour gives an invalid QColor, which callers can tell from
    // black.
    EXPECT_FALSE(defaultShapeColor(25).isValid());
    EXPECT_FALSE(defaultShapeColor(-1).isValid());
}

TEST_F(WithTexts, MeasureListColumnsPairTranslatedAndPlainByPosition)
{
    const QStringList plain = measureListColumns(false);
    const QStringList shown = measureListColumns(true);
    // Both lists must keep the same length and order, because a column is matched between them by
    // position alone. ASSERT stops here on a wrong size, before at() could reach past the end.
    ASSERT_EQ(plain.size(), 19);
    ASSERT_EQ(shown.size(), 19);
    EXPECT_EQ(measureValueNames(false).size(), 12);
    EXPECT_EQ(plain.first(), "Visible");
    EXPECT_EQ(plain.at(4), "Label");
    EXPECT_EQ(plain.at(15), "Width");
    EXPECT_EQ(plain.last(), "LineStyle");
    EXPECT_EQ(shown.at(0), "Vis");
    EXPECT_EQ(shown.at(4), "Lbl");
    EXPECT_EQ(shown.at(11), "Area");
    EXPECT_EQ(shown.at(18), "LS");
    QStringList unique = plain;
    // removeDuplicates returns how many entries it dropped, so 0 means each plain name identifies
    // one column.
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST_F(WithTexts, PropertyColumnIndex)
{
    // The lookup goes by the translated caption, so it depends on the installed table. Several
    // captions may share a kind, as "Typ" and "Nam" do, and an unknown caption gets 8, the same as
    // "Area".
    const struct { const char* caption; int kind; } cases[] = {
        { "Vis", 0 }, { "Lck", 1 }, { "Lbl", 2 }, { "LW", 3 }, { "LC", 4 }, { "LS", 5 }, { "Txt", 7 },
        { "Typ", 6 }, { "Nam", 6 }, { "Ctr", 9 }, { "Sta", 9 }, { "End", 9 }, { "Area", 8 }, { "other", 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(propertyColumnIndex(QString::fromLatin1(c.caption)), c.kind) << c.caption;
}

TEST(TextHelpers, IsImageSuffix)
{
    // Letter case does not matter. A name that is nothing but a suffix (".png") does not count,
    // nor does a dot in a folder name.
    const struct { const char* path; bool image; } cases[] = {
        { "a.jpg", true }, { "a.jpeg", true }, { "/x/y.png", true }, { "b.tif", true }, { "b.tiff", true },
        { "a.JPG", true }, { "a.Png", true }, { "a.fits", false }, { "a.FITS", false }, { "a.bmp", false },
        { "noext", false }, { ".png", false }, { "/dir.png/file", false }, { "a.", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isImageSuffix(QString::fromUtf8(c.path)), c.image) << c.path;
}

TEST(TextHelpers, ToHalfWidth)
{
    // Full-width forms U+FF01 to U+FF5E lie 0xFEE0 above their ASCII characters: U+FF11 becomes
    // 0x31, the digit 1. The next check takes both ends of that range and U+3000, the wide space,
    // which lies outside it and needs its own case.
    EXPECT_EQ(toHalfWidth(QString::fromUtf8("\uFF11\uFF12\uFF0E\uFF15")), "12.5");
    EXPECT_EQ(toHalfWidth(QString::fromUtf8("a\u3000b\uFF5E\uFF01")), "a b~!");
    // Text outside the range must pass unchanged, including the last symbol, which QString stores
    // as two surrogate units.
    const QString untouched = QString::fromUtf8("\u00e9\u0416\u4e2d\U0001F600 7");
    EXPECT_EQ(toHalfWidth(untouched), untouched);
    EXPECT_EQ(toHalfWidth(QString()), QString());
}
