/*
 * Converts microsecond counts to clock fields and to and from powers of two of a second, and
 * pauses a thread.
 */
#include "base/timehelpers.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

void splitMicroseconds(quint64 us, uint& hours, uint& minutes, uint& seconds, int& milliseconds, uint& micros)
{
    constexpr quint64 kHour = 3600000000ull, kMinute = 60000000ull, kSecond = 1000000ull;
    const quint64 h = us / kHour;
    quint64 r = us % kHour;
    minutes = uint(r / kMinute);
    r %= kMinute;
    seconds = uint(r / kSecond);
    r %= kSecond;
    milliseconds = int(r / 1000);
    micros = uint(r % 1000);
    // The largest quint64 count holds about 5.1 billion hours, more than a uint can.
    hours = h > UINT_MAX ? UINT_MAX : uint(h);
}

int exposureToLog2(int& value)
{
    const int us = value > 0 ? value : 1;
    const float seconds = float(us) / 1000000.0f;
    const double exponent = std::log(double(seconds)) / std::log(2.0);
    // 300000 gives -1.74, cut to -1, which log2ToExposure() turns into 500000: the round trip is
    // lossy.
    value = int(exponent); // |exponent| < 32 for every int input
    return value;
}

void log2ToExposure(int& value)
{
    const double us = std::pow(2.0, double(value)) * 1000000.0;
    value = us >= double(INT_MAX) ? INT_MAX : int(us);
}

void sleepMs(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
