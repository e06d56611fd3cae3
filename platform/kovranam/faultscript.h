#pragma once
// Scripted faults of the simulated network cameras (control key "faults"):
//   faults = unplug:1@800, replug:1@2500, error:0@3000, slow:0@1000+400
// kind:camera@milliseconds[+duration]; the camera is its 0-based place in
// the list of known cameras, the time counts from the library's start (first use or
// the last Kovranam_Init that re-read the control file). Entries that do not
// parse are skipped.

#include <string>
#include <vector>

namespace kovranam {

class FaultScript
{
public:
    enum class Kind { Unplug, Replug, Error, Slow };
    struct Fault
    {
        Kind kind;
        int camera;
        long long atMs;
        long long durationMs;
    };

    static FaultScript parse(const std::string& text);

    // Faults due at elapsedMs that have not run yet, in time order.
    std::vector<Fault> takeDue(long long elapsedMs);
    // Time of the next fault, or -1 when none is left.
    long long nextAtMs() const;
    const std::vector<Fault>& pending() const { return m_faults; }

private:
    std::vector<Fault> m_faults; // sorted by time
};

} // namespace kovranam
