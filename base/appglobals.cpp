/*
 * Holds display defaults shared across the program and scales sizes to the screen's DPI with
 * integer arithmetic.
 */
#include "base/appglobals.h"

#include <cstdint>
#include <cstdlib>

namespace kv {
int g_screenDpi = 96;
int g_toolIconSize = 22;
int g_panelIconSize = 48;
int g_languageCount = 19;
int g_zoomStepCount = 13;
const int kZoomTable[13] = { 10, 15, 20, 25, 33, 50, 67, 75, 100, 150, 200, 300, 400 };
} // namespace kv

int mulDivRound(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Widened first, since the product of two ints can overflow an int.
    const int64_t prod = int64_t(number) * numerator;
    const int64_t den = denominator;
    const bool negative = (prod < 0) != (den < 0);
    const int64_t p = std::llabs(prod);
    const int64_t d = std::llabs(den);
    // Magnitudes are rounded and the sign restored after: 2 at 120 DPI gives (240 + 48) / 96 = 3,
    // and -2 gives -3.
    const int64_t q = (p + d / 2) / d; // halves away from zero
    const int64_t r = negative ? -q : q;
    if (r > INT32_MAX || r < INT32_MIN)
        return -1; // as MulDiv: the result does not fit
    return int(r);
}

int dpiScaled(int size)
{
    return mulDivRound(size, kv::g_screenDpi, 96);
}
