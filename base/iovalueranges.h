#pragma once

// The ranges of the stored I/O-line values (microseconds, a user value, a
// counter start), as the trigger option dialog's boxes offer them.
struct IoValueRange
{
    int min;
    int max;
};

namespace IoValueRanges {
constexpr IoValueRange kDebouncerTime{ 0, 20000 };
constexpr IoValueRange kDelayTime{ 0, 15000000 }; // trigger delay, strobe delay and duration
constexpr IoValueRange kUserValue{ 0, 99 };
constexpr IoValueRange kCounterValue{ 1, 1023 };
} // namespace IoValueRanges
