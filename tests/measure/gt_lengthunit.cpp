// Length units, calibration arithmetic and the default pens.
#include <gtest/gtest.h>

#include <cmath>

#include "base/shapecolors.h"
#include "measure/defaultproperties.h"
#include "measure/lengthunit.h"

TEST(LengthUnit, WorkedExample)
{
    // 200 pixels over 50 micrometres.
    const double res = resolutionFromLine(200, 50, eUnitMicrometre);
    // Resolution is in pixels per metre: 200 / 50 gives 4 pixels per micrometre, times 1e6
    // micrometres in a metre.
    EXPECT_DOUBLE_EQ(res, 4000000.0);
    EXPECT_DOUBLE_EQ(pixelsToUnits(100, res, eUnitMicrometre), 25.0);
    EXPECT_DOUBLE_EQ(pixelsToUnits(100, res, eUnitMillimetre), 0.025);
    EXPECT_DOUBLE_EQ(pixelsToUnits(100, res, eUnitPixel), 100.0);
    const double f = pixelsToUnits(1, res, eUnitMicrometre);
    // Areas scale by the square of the length factor: 0.25 * 0.25 * 100.
    EXPECT_DOUBLE_EQ(100 * f * f, 6.25); // an area of 100 square pixels
}

TEST(LengthUnit, InchOverPixels)
{
    // An inch is 0.0254 m, so 254 pixels over it give 10000 per metre, and one pixel spans 0.1 mm.
    const double res = resolutionFromLine(254, 1, eUnitInch);
    EXPECT_NEAR(res, 10000.0, 1e-9);
    EXPECT_NEAR(pixelsToUnits(1, res, eUnitMillimetre), 0.1, 1e-12);
}

TEST(LengthUnit, FactorsAndOutOfRangeCodes)
{
    struct Case { int unit; double factor; };
    const Case cases[] = {{0, 1}, {1, 1e9}, {2, 1e6}, {3, 1e3}, {4, 100}, {5, 1}, {6, 39.37007874015748},
                          {7, 1}, {-1, 1}};
    for (const Case& c : cases) {
        EXPECT_NEAR(metreFactor(c.unit), c.factor, 1e-9) << c.unit;
        // A factor of 1 is ambiguous: code 5 still divides by the resolution and gives 0.1, while
        // code 0 and codes outside 1 to 6 return the pixel count unchanged.
        EXPECT_DOUBLE_EQ(pixelsToUnits(100, 1000, c.unit), (c.unit >= 1 && c.unit <= 6) ? 100 * c.factor / 1000 : 100);
    }
}

TEST(LengthUnit, ScaleBarLengthInPixels)
{
    EXPECT_DOUBLE_EQ(unitsToPixels(25, 4000000.0, eUnitMicrometre), 100.0);
    EXPECT_DOUBLE_EQ(unitsToPixels(120.7, 1000000.0, eUnitPixel), 120.7);
    EXPECT_DOUBLE_EQ(unitsToPixels(30, 0.0, eUnitMillimetre), 30.0); // uncalibrated
}

TEST(LengthUnit, BadLinesGiveNoCalibration)
{
    EXPECT_EQ(resolutionFromLine(200, 0, eUnitMicrometre), 0.0);
    EXPECT_EQ(resolutionFromLine(200, -5, eUnitMicrometre), 0.0);
    EXPECT_EQ(resolutionFromLine(0, 5, eUnitMicrometre), 0.0);
    // NaN fails every ordered comparison, so a check for values <= 0 alone would let it through.
    EXPECT_EQ(resolutionFromLine(NAN, 5, eUnitMicrometre), 0.0);
    // Both inputs are positive and finite, but their quotient overflows to infinity, which must
    // also end as 0.
    EXPECT_EQ(resolutionFromLine(1e308, 1e-308, eUnitNanometre), 0.0);
}

TEST(DefaultPens, BuiltInTable)
{
    const QList<DefaultProperty> pens = builtInDefaultProperties();
    ASSERT_EQ(pens.size(), 25);
    EXPECT_EQ(pens[0].color, QColor("blue"));
    EXPECT_EQ(pens[17].color, QColor("black"));
    for (const DefaultProperty& p : pens) {
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.style, 0);
        EXPECT_TRUE(p.color.isValid());
    }
}

TEST(DefaultPens, StoredValuesBroughtIntoRange)
{
    DefaultProperty wild;
    wild.width = 40;
    wild.style = 9;
    // Width is clamped to the nearest limit, but an unknown style falls back to 0. The colour was
    // left unset, so pen 14 supplies green.
    const DefaultProperty p = checkedDefaultProperty(wild, 14);
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.style, 0);
    EXPECT_EQ(p.color, QColor("green"));
    wild.width = -3;
    wild.style = 3;
    wild.color = QColor("white");
    const DefaultProperty q = checkedDefaultProperty(wild, 14);
    EXPECT_EQ(q.width, 0);
    EXPECT_EQ(q.style, 3);
    EXPECT_EQ(q.color, QColor("white"));
    // Index 25 is one past the built-in table, whose last index is 24, yet it still gets a colour.
    EXPECT_EQ(checkedDefaultProperty(DefaultProperty(), 25).color, QColor(Qt::red)); // cross-hair
}
