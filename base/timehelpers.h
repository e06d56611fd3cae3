#pragma once

#include <QtGlobal>

// Splits a microsecond count into clock fields; hours do not wrap at 24.
void splitMicroseconds(quint64 microseconds, uint& hours, uint& minutes, uint& seconds,
                       int& milliseconds, uint& micros);

// Exposure time in microseconds to the base-2 exponent of seconds, truncated
// toward zero; stores the exponent back into value and returns it. A value of
// 0 or below is taken as the shortest exposure, one microsecond.
int exposureToLog2(int& value);
// The inverse: value becomes (int)(2^value * 1,000,000), at most INT_MAX.
void log2ToExposure(int& value);

// Blocks the calling thread for that many milliseconds (nothing for 0 or less).
void sleepMs(int milliseconds);
