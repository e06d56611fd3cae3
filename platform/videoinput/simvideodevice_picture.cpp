// What a simulated sCMOS device's settings make of its picture, by the
// convention through which they travel. Every setting acts relative to the
// device's own default, so a device at its defaults shows the specimen as
// the simulated USB cameras do, under the same warm lamp.
#include "simvideodevice.h"

#include "../kovracam/simrenderer.h"
#include "simlamp.h"

#include <algorithm>
#include <cmath>

namespace kvvin {

namespace {

int saturationOf(long v, long def)
{
    return def > 0 ? int(128.0 * double(v) / double(def)) : 128;
}

int contrastOf(long v, long def)
{
    return def > 0 ? std::max(-100, std::min(100, int(double(v - def) * 100.0 / double(def)))) : 0;
}

int gammaOf(long v, long def)
{
    return def > 0 ? int(100.0 * double(v) / double(def)) : 100;
}

// Sharpening above the default, up to the renderer's strongest at the maximum.
int sharpenOf(long v, long def, long max)
{
    return max > def ? int(double(std::max(0L, v - def)) * 500.0 / double(max - def)) : 0;
}

// Denoise: below the default more sensor noise, above it less noise and a
// smoothing that takes fine detail with it (up to one blur level).
void denoise(kovracam::RenderSettings* s, long v, long def, long max)
{
    if (max <= 0)
        return;
    s->noiseSigma = std::max(0.1, 1.0 + 2.0 * double(def - v) / double(max));
    s->defocus = max > def ? double(std::max(0L, v - def)) / double(max - def) : 0.0;
}

} // namespace

long SimVideoDevice::pa(long property) const
{
    const auto it = m_procAmp.find(property);
    return it == m_procAmp.end() ? 0 : it->second;
}

long SimVideoDevice::reg(int number) const
{
    const auto it = m_registers.find(number);
    return it == m_registers.end() ? 0 : it->second;
}

double SimVideoDevice::exposureFactor() const
{
    // Linear signal relative to the device's default exposure and gain.
    double k = 1.0;
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model) {
            const auto timing = m_control.find(13);
            const double us = m_sensor.exposureMicros(timing == m_control.end() ? std::vector<uint8_t>() : timing->second,
                                                      m_regFile);
            k = us / 10000.0 * m_sensor.gain(m_regFile);
        } else {
            const auto it = m_camera.find(kExposure);
            k = std::pow(2.0, double((it == m_camera.end() ? -6 : it->second) + 6)) * (1.0 + double(pa(kGain)) / 50.0);
        }
        break;
    case Convention::Selector:
        k = double(selectorValue(12)) / 16.0 * (1.0 + double(selectorValue(14)) / 32.0);
        break;
    case Convention::Register5:
    case Convention::Register6:
        k = double(pa(kBrightness)) / 20.0 * (1.0 + double(pa(kGain)) / 50.0);
        break;
    }
    return std::min(16.0, std::max(0.02, k));
}

void SimVideoDevice::whiteBalanceGains(double g[3]) const
{
    g[0] = g[1] = g[2] = 1.0;
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model) {
            // The control unit's gains: red and blue of 128, green of 64 are unity.
            const auto it = m_control.find(10);
            if (it != m_control.end() && it->second.size() >= 6) {
                const std::vector<uint8_t>& b = it->second;
                g[0] = double(b[0] | b[1] << 8) / 128.0;
                g[1] = double(b[2] | b[3] << 8) / 64.0;
                g[2] = double(b[4] | b[5] << 8) / 128.0;
            }
        } else {
            // The colour temperature the light is taken to have.
            SimLamp::compensation(double(pa(kWhiteBalance)), g);
        }
        break;
    case Convention::Selector:
        g[0] = double(selectorValue(69)) / 18.0;
        g[2] = double(selectorValue(71)) / 20.0;
        break;
    case Convention::Register5: {
        const auto it = m_camera.find(kFocus);
        const long focus = it == m_camera.end() ? 0x8080 : it->second;
        g[0] = double(focus & 0xFF) / 128.0;
        g[2] = double((focus >> 8) & 0xFF) / 128.0;
        break;
    }
    case Convention::Register6: {
        const auto it = m_camera.find(kFocus);
        g[0] = double(it == m_camera.end() ? 128 : it->second) / 128.0;
        g[1] = double(pa(kContrast)) / 128.0;
        g[2] = double(pa(kSharpness)) / 128.0;
        break;
    }
    }
}

void SimVideoDevice::colourControls(kovracam::RenderSettings* s) const
{
    switch (m_spec.convention) {
    case Convention::Standard:
        s->hue = int(pa(kHue));
        s->saturation = saturationOf(pa(kSaturation), 64);
        s->brightness = int(pa(kBrightness));
        s->contrast = contrastOf(pa(kContrast), 32);
        s->gamma = gammaOf(pa(kGamma), 100);
        s->sharpen = sharpenOf(pa(kSharpness), 2, 7);
        break;
    case Convention::Selector:
        s->saturation = saturationOf(selectorValue(66), 8);
        s->contrast = contrastOf(selectorValue(67), 8);
        s->gamma = gammaOf(selectorValue(72), 32);
        s->sharpen = sharpenOf(selectorValue(65), 3, 7);
        denoise(s, selectorValue(73), 5, 7);
        break;
    case Convention::Register5:
        s->saturation = saturationOf(pa(kSaturation), 64);
        s->contrast = contrastOf(pa(kContrast), 32);
        s->gamma = gammaOf(pa(kGamma), 100);
        s->sharpen = sharpenOf(pa(kSharpness), 2, 7);
        denoise(s, reg(5), 32, 255);
        break;
    case Convention::Register6:
        s->saturation = saturationOf(reg(23), 128);
        s->brightness = int(reg(26) - 128) / 2;
        s->contrast = contrastOf(reg(25), 128);
        s->gamma = gammaOf(reg(24), 100);
        s->sharpen = sharpenOf(reg(22), 16, 255);
        denoise(s, reg(5), 32, 255);
        break;
    }
}

SimVideoDevice::Picture SimVideoDevice::pictureSettings(const VideoFormat& f, kovracam::RenderSettings* s) const
{
    Picture p;
    s->exposure = exposureFactor() / 3.0;
    double wb[3];
    whiteBalanceGains(wb);
    const double* lamp = SimLamp::cast();
    for (int c = 0; c < 3; ++c)
        s->channelGain[c] = lamp[c] * wb[c];
    colourControls(s);
    // Output mode: 1 grey, 2 negative.
    long mode = 0;
    if (m_spec.convention == Convention::Selector)
        mode = selectorValue(1);
    else if (m_spec.convention == Convention::Register6)
        mode = reg(32);
    s->chrome = mode == 1;
    p.negative = mode == 2;
    // Automatic exposure measures the whole frame, or the window the
    // control unit holds (full-sensor pixels).
    p.window[2] = f.width;
    p.window[3] = f.height;
    const auto win = m_control.find(8);
    if (m_spec.model && win != m_control.end() && win->second.size() >= 8) {
        const std::vector<uint8_t>& b = win->second;
        const int fullW = m_spec.sizes.front().first, fullH = m_spec.sizes.front().second;
        const int x = b[0] | b[1] << 8, y = b[2] | b[3] << 8, w = b[4] | b[5] << 8, h = b[6] | b[7] << 8;
        if (w > 0 && h > 0 && fullW > 0 && fullH > 0) {
            p.window[0] = x * f.width / fullW;
            p.window[1] = y * f.height / fullH;
            p.window[2] = (x + w) * f.width / fullW;
            p.window[3] = (y + h) * f.height / fullH;
        }
    }
    return p;
}

} // namespace kvvin
