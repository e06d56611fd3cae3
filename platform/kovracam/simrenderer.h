#pragma once
// Frame synthesis of the simulated cameras: a crop of the specimen at the
// stage position, blended between blur levels by the distance from focus,
// through per-channel tone tables (exposure, gain, light, white balance,
// gamma, contrast, brightness, level range, bit depth), plus a fixed dark
// pattern with hot pixels and sensor noise from a precomputed table. Tables
// are rebuilt only when their settings change; a frame allocates nothing.
// Not thread-safe: one renderer per camera thread.

#include "simscene.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kovracam {

struct RenderSettings
{
    // geometry
    int width = 0, height = 0;       // delivered frame size
    int factor = 1;                  // full sensor width / resolution width
    bool skip = false;               // reduced resolution by skipping instead of binning
    int roiX = 0, roiY = 0;          // region of interest origin, pixels of the resolution
    int stageX = 0, stageY = 0;      // field origin in the specimen, full-resolution pixels
    // focus
    double defocus = 0;              // blur level 0..3 of the whole field
    bool depthFocus = false;         // per-pixel defocus from the specimen's depth map:
    double focusZ = 0;               //   defocus = |z - focusZ| / depthOfField, where
    double depthZ0 = 0, depthZ1 = 1; //   z = depthZ0 + depth * (depthZ1 - depthZ0) / 255
    double depthOfField = 1;
    // tone
    double exposure = 1;             // linear signal factor (exposure, gain, light)
    double channelGain[3] = {1, 1, 1};   // red, green, blue: lamp colour times white balance
    bool hdr = false;
    int adcBits = 8;
    int gamma = 100, contrast = 0, brightness = 0;
    uint16_t low[4] = {0, 0, 0, 0}, high[4] = {255, 255, 255, 255};   // red, green, blue, grey
    int hue = 0, saturation = 128;
    bool chrome = false;             // grey output of a colour sensor
    // sensor
    double noiseSigma = 1.0;         // grey levels
    int sharpen = 0;                 // 0..500
    bool hflip = false, vflip = false;
    bool pattern = false;
    uint32_t noiseOffset = 0;
};

class SimRenderer
{
public:
    SimRenderer(std::shared_ptr<SimScene> scene, int sensorWidth, int sensorHeight, uint64_t seed);
    ~SimRenderer();

    // Writes one frame, bottom-up B,G,R rows of `stride` bytes.
    void render(const RenderSettings& s, uint8_t* dst, size_t stride);

    // Mean grey level of a delivered frame inside rect (frame pixels,
    // unflipped; right and bottom exclusive), from a sample grid.
    static double meanGrey(const uint8_t* frame, size_t stride, const RenderSettings& s, int left, int top,
                           int right, int bottom);
    // Linear red, green, blue of the brighter specimen parts inside rect,
    // before any camera gain (for the one-shot white balance).
    void rawBrightMeans(const RenderSettings& s, int left, int top, int right, int bottom, double out[3]);
    // Histograms (red, green, blue, grey; 256 bins each) of a delivered frame.
    static void histograms(const uint8_t* frame, size_t stride, int width, int height, float out[4][256]);

    static size_t strideFor(int width, int bits) { return ((static_cast<size_t>(bits) * width + 31) / 32) * 4; }

private:
    struct ToneKey
    {
        double exposure, gain[3];
        int hdr, adcBits, gamma, contrast, brightness;
        uint16_t low[4], high[4];
        bool operator==(const ToneKey& o) const;
    };
    void updateTables(const RenderSettings& s);
    void updateDark(const RenderSettings& s);
    void renderPattern(const RenderSettings& s, uint8_t* dst, size_t stride);

    std::shared_ptr<SimScene> m_scene;
    int m_sensorW, m_sensorH, m_channels;
    uint64_t m_seed;

    bool m_toneValid = false;
    ToneKey m_toneKey {};
    std::array<std::array<uint8_t, 256>, 3> m_lut {};   // per B,G,R channel (grey uses [0])

    double m_noiseSigma = -1;
    std::vector<int8_t> m_noise;     // kNoiseSize + margin entries
    int m_darkFactor = 0;            // resolution the dark pattern was made for
    bool m_darkSkip = false;
    int m_darkW = 0, m_darkH = 0;
    std::vector<int8_t> m_dark;      // whole resolution, width * height * channels, unflipped
    std::vector<uint8_t> m_blendRow, m_toneRow, m_outRow, m_weightRow, m_levelRow;   // one row each, reused
    std::vector<int8_t> m_darkPlanar;   // the dark pattern as three planes a row
};

} // namespace kovracam
