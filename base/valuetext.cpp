#include "base/valuetext.h"

#include <algorithm>
#include <cmath>

namespace {

// Digits from the first non-zero one on: the significant digits of a number
// written in fixed notation.
int significantDigits(const QString& text)
{
    int count = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++count;
    }
    return count;
}

constexpr int kSignificant = 3;
constexpr int kDecimals = 2;

} // namespace

QString measuredValueText(double value)
{
    const QString twoDecimals = QString::number(value, 'f', kDecimals);
    if (value == 0 || !std::isfinite(value) || significantDigits(twoDecimals) >= kSignificant)
        return twoDecimals;
    // The exponent of the value rounded to three significant digits, as
    // scientific notation writes it ("1.00e-03" for 0.0009996): a value that
    // rounds up to the next power of ten takes one decimal less.
    const QString scientific = QString::number(value, 'e', kSignificant - 1);
    const int exponent = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt();
    const int decimals = std::max(kDecimals, kSignificant - 1 - exponent);
    return QString::number(value, 'f', decimals);
}
