#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

// The rate at which a camera takes its frames, from the frames' numbers and
// capture times over the last two seconds: frames the receiver never saw
// count too, so it is the camera's rate, not the receiver's. It is the
// median time per frame, so frames that reached the receiver in a burst do
// not raise it. Safe to feed on one thread and read on another.
class KvFrameRateMeter
{
public:
    // One frame: its number in the stream (rising) and its capture time.
    void add(std::uint64_t frameNumber, std::int64_t captureMs);
    // Frames per second; 0 until the frames span a second.
    double rate() const;
    // A new stream: what came before no longer counts.
    void reset();

private:
    struct Sample
    {
        std::uint64_t number;
        std::int64_t ms;
    };
    mutable std::mutex m_mutex;
    std::deque<Sample> m_samples;
};
