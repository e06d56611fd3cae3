#pragma once
// One simulated network camera: its device record, resolutions and the
// current value of every parameter id. The values stay with the device
// across close and open, as on the real hardware. Not locked: the library's
// core guards every device with its own lock.

#include "kovranam_api.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kovranam {

class SimDevice
{
public:
    struct Resolution
    {
        int width;
        int height;
        int maxFps;
    };

    enum { kParaCount = 131 };
    using Values = std::array<int, kParaCount>;

    // Models: "colour" (1920 x 1080, white balance by gains and rectangle)
    // and "mono" (1280 x 960, flips through ids 129/130). Null for others.
    // `place` numbers the devices (ids, addresses).
    static std::unique_ptr<SimDevice> create(const std::string& model, int place);

    const NetDeviceInfo& record() const { return m_record; }
    const std::string& id() const { return m_id; }
    const std::vector<Resolution>& resolutions() const { return m_resolutions; }
    bool isColour() const { return m_colour; }

    bool present() const { return m_present; }
    void setPresent(bool p) { m_present = p; }

    bool supports(unsigned id) const;
    // 0 and the value, or negative: -1 absent id.
    int get(unsigned id, int* value) const;
    // 0 when taken, -1 absent id, -2 out of range; changed tells whether the
    // value differs from before.
    int put(unsigned id, int value, bool* changed);
    // Sets a value from the device's own control loops (auto exposure,
    // white balance), clamped to the range; true when it changed.
    bool adjust(unsigned id, int value);

    const Values& values() const { return m_values; }
    int value(unsigned id) const { return id < kParaCount ? m_values[id] : 0; }

    // The resolution that the next open streams at.
    const Resolution& currentResolution() const;
    // The white balance that the automatic white balance arrives at.
    void runWhiteBalance(std::vector<unsigned>* changedIds);

private:
    SimDevice() = default;
    void setDescriptor(unsigned id, int minimum, int maximum, int def);

    NetDeviceInfo m_record {};
    std::string m_id;
    std::vector<Resolution> m_resolutions;
    Values m_values {};
    bool m_colour = true;
    bool m_altFlips = false; // flips at 129/130 instead of 36/37
    bool m_present = true;
};

} // namespace kovranam
