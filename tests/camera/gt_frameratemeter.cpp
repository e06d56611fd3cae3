// The camera's frame rate from frame numbers and capture times.
#include <gtest/gtest.h>

#include "camera/kvframeratemeter.h"

TEST(FrameRateMeter, CountsTheFramesTheCameraTookNotTheOnesReceived)
{
    KvFrameRateMeter m;
    EXPECT_EQ(m.rate(), 0.0);
    m.add(10, 1000);
    EXPECT_EQ(m.rate(), 0.0) << "one frame gives no rate";
    // 25 frames a second, of which the receiver saw every third.
    for (int n = 13; n <= 70; n += 3)
        m.add(std::uint64_t(n), 1000 + (n - 10) * 40);
    EXPECT_DOUBLE_EQ(m.rate(), 25.0);
}

// A stream whose first frames reached the receiver late and then all at
// once (stamped as they arrived) runs at its steady rate; before its frames
// span a second it has none.
TEST(FrameRateMeter, ABurstOfLateFramesDoesNotRaiseTheRate)
{
    KvFrameRateMeter m;
    std::uint64_t n = 0;
    m.add(++n, 0);
    for (std::int64_t t = 260; t <= 275; t += 5)
        m.add(++n, t); // three frames behind, then four within 15 ms
    EXPECT_EQ(m.rate(), 0.0) << "frames over 275 ms give no rate yet";
    for (std::int64_t t = 275 + 66; t < 1500; t += 66)
        m.add(++n, t); // 15 a second
    EXPECT_NEAR(m.rate(), 1000.0 / 66.0, 0.01);
}

TEST(FrameRateMeter, FollowsTheLastTwoSeconds)
{
    KvFrameRateMeter m;
    std::uint64_t n = 0;
    std::int64_t t = 0;
    for (; t < 5000; t += 100)
        m.add(++n, t); // 10 a second
    for (const std::int64_t end = t + 3000; t < end; t += 50)
        m.add(++n, t); // then 20 a second
    EXPECT_NEAR(m.rate(), 20.0, 0.5);
}

TEST(FrameRateMeter, AStreamThatStartsAgainCountsAfresh)
{
    struct Case
    {
        const char* name;
        std::uint64_t number;
        std::int64_t ms;
    };
    for (const Case& c : { Case { "number back", 1, 3000 }, Case { "time back", 500, 100 } }) {
        KvFrameRateMeter m;
        for (int i = 0; i < 20; ++i)
            m.add(std::uint64_t(100 + i), 1000 + i * 50);
        m.add(c.number, c.ms);
        EXPECT_EQ(m.rate(), 0.0) << c.name;
        for (int i = 1; i <= 10; ++i)
            m.add(c.number + std::uint64_t(i), c.ms + 100 * i);
        EXPECT_DOUBLE_EQ(m.rate(), 10.0) << c.name;
    }
    KvFrameRateMeter m;
    m.add(1, 0);
    m.add(2, 40);
    m.reset();
    EXPECT_EQ(m.rate(), 0.0);
}
