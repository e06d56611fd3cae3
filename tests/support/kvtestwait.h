#pragma once
// The one ceiling of the tests' waits. Anything that takes longer when the
// machine is busy is waited for on its condition, up to this: frames of a
// simulated camera (which makes its specimen before its first frame), a
// dialog or window to show, a program the test starts (the program itself
// under the sanitizers, ffprobe, exiv2, fitsverify). A test that passes
// never waits this long; a machine that makes one wait this long is stalled.
#include <functional>

namespace kvtest {

constexpr int kWaitMs = 180000;
// The same ceiling, under the name the camera and panel tests wait for
// frames with.
constexpr int kFrameWaitMs = kWaitMs;

// Runs the event loop until done() holds (true) or ms have passed (false).
bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs);

// Runs the event loop until an event posted now has been handled (true) or
// ms have passed (false): every event posted to this thread before the call
// (a queued signal or call from a library's thread, a frame notice) has then
// been handled too. What a test means by "nothing more follows" from such
// events is then known, with no waiting on time.
bool roundTrip(int ms = kWaitMs);

} // namespace kvtest
