#pragma once

#include <atomic>

// Lets one frame notice at a time wait in the GUI thread's queue. A camera
// library announces each new frame from its own thread, and the GUI pulls
// the latest frame when the notice arrives; a notice that comes while an
// earlier one still waits announces nothing the waiting one will not pull,
// so it is dropped. Without this, a GUI slower than the camera piles up
// notices without end: each pulls the same frame again, the queue grows
// and input and painting wait behind it.
class KvFrameNoticeGate
{
public:
    // On the library's thread: true when the notice is to be posted.
    bool admit();
    // On the GUI thread, before the frame is pulled: the next notice is
    // posted again.
    void taken();
    // Posts every notice while on: where each frame counts (a trigger
    // series ends after so many), none may be dropped.
    void passAll(bool on);

private:
    std::atomic<bool> m_waiting {false};
    std::atomic<bool> m_passAll {false};
};
