#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLocale>

#include "base/valuetext.h"

// Two decimals unless they keep fewer than three significant digits; then
// three significant digits.
TEST(MeasuredValueText, TwoDecimalsOrThreeSignificantDigits)
{
    const struct { double value; const char* text; } cases[] = {
        { 0.0, "0.00" },
        { 1.0, "1.00" },
        { 12.345, "12.35" },
        { 1234567.891, "1234567.89" },
        { 0.999, "1.00" },       // the two-decimal form keeps three digits
        { 0.5, "0.500" },        // "0.50" keeps two
        { 0.123, "0.123" },
        { 0.1, "0.100" },
        { 0.0104, "0.0104" },    // a 10.4 um length in mm
        { 0.03, "0.0300" },
        { 0.000706858, "0.000707" }, // the area of a 0.03 mm circle in mm²
        { 0.0009996, "0.00100" },    // rounds up to the next power of ten
        { 0.09996, "0.100" },
        { 1e-9, "0.00000000100" },
        { -0.5, "-0.500" },
        { -0.001, "-0.00100" },
        { -2.5, "-2.50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(measuredValueText(c.value).toStdString(), c.text) << c.value;
}

TEST(MeasuredValueText, NotFiniteKeepsItsTwoDecimalForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : { inf, -inf, nan })
        EXPECT_EQ(measuredValueText(v), QString::number(v, 'f', 2)) << v;
}

TEST(MeasuredValueText, IgnoresTheLocale)
{
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(measuredValueText(1234.5).toStdString(), "1234.50");
    EXPECT_EQ(measuredValueText(0.0104).toStdString(), "0.0104");
    QLocale::setDefault(old);
}
