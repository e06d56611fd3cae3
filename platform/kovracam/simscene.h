#pragma once
// The simulated specimen: a procedural microscope slide (cells with nuclei,
// fibres, granules, fine texture), made once and larger than the field of
// view. It keeps a few blur levels (for defocus) and binned copies (for the
// reduced resolutions), each made on first use. Optional depth map for the
// focus sweeper. Thread-safe.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kovracam {

class SimScene
{
public:
    static constexpr int kLevels = 4;     // 0 sharp .. 3 far out of focus

    // width x height pixels at full sensor scale; featureWidth is the sensor
    // width that the cell sizes follow; channels 3 (B,G,R) or 1 (grey).
    SimScene(int width, int height, int channels, bool withDepth, uint64_t seed, int featureWidth);

    int width(int factor = 1) const { return m_width / factor; }
    int height(int factor = 1) const { return m_height / factor; }
    int channels() const { return m_channels; }
    bool hasDepth() const { return m_withDepth; }

    // Blur level (0..kLevels-1) binned by factor (1, 2, 4...), interleaved
    // rows of width(factor) * channels bytes. Made on first use.
    const uint8_t* level(int index, int factor);
    // Depth map binned by factor: 0 deepest .. 255 highest, one byte a pixel.
    const uint8_t* depth(int factor);

    // One shared scene per set of parameters while any camera uses it (the
    // last one made is kept for a quick re-open).
    static std::shared_ptr<SimScene> shared(int width, int height, int channels, bool withDepth,
                                            uint64_t seed, int featureWidth);

private:
    struct Binned
    {
        int factor;
        std::vector<uint8_t> levels[kLevels];
        std::vector<uint8_t> depth;
    };
    Binned& binnedLocked(int factor);
    const std::vector<uint8_t>& fullLevelLocked(int index);

    int m_width, m_height, m_channels;
    bool m_withDepth;
    int m_featureWidth;
    std::mutex m_mutex;
    std::deque<Binned> m_binned;    // factor 1 first; elements never move
};

// Generates the specimen: B,G,R (or grey) bytes and, when depth is not
// null, a depth map. Exposed for the benchmark and tests.
// Specimens are kept on disk (SimSceneCache) under this version: raise it
// whenever a change here changes the output for the same parameters.
constexpr uint32_t kSpecimenVersion = 1;
void generateSpecimen(int width, int height, int channels, uint64_t seed, int featureWidth,
                      std::vector<uint8_t>* pixels, std::vector<uint8_t>* depth);

// Separable box blur (two passes: close to a Gaussian) of radius r.
void blurImage(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int width, int height,
               int channels, int radius);

// Area average of factor x factor blocks.
void binImage(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int width, int height,
              int channels, int factor);

} // namespace kovracam
