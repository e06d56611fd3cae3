#pragma once
// The picture of a simulated network camera: a bright-field specimen of
// stained cells on a 1024 x 1024 tile that drifts slowly across the field,
// shaped by the camera's exposure, gain, white balance and colour settings,
// with sensor noise. A small red mark sits in the picture's top-left corner
// (it follows the flips), so that orientation and byte order can be checked.
// Output rows are bottom-up B,G,R padded to 4 bytes.

#include "simdevice.h"

#include <cstdint>
#include <vector>

namespace kovranam {

class SceneRenderer
{
public:
    static constexpr int kMarkSize = 16;

    // driftPerFrame: pixels the specimen moves per frame (rightwards, and
    // half that downwards); 0 holds it still.
    SceneRenderer(uint32_t seed, int driftPerFrame);

    // Renders frame `frameNo`; returns the picture's mean luminance (0-255).
    int render(const SimDevice::Values& v, bool colourSensor, int width, int height, uint64_t frameNo,
               uint8_t* out) const;

private:
    static constexpr int kTile = 1024; // a power of two: positions wrap by mask
    void buildTile(uint32_t seed);

    std::vector<uint8_t> m_tile;  // kTile x kTile B,G,R, top-down
    std::vector<int8_t> m_noise;  // repeating noise pattern
    int m_drift = 2;
};

} // namespace kovranam
