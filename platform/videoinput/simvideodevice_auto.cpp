// The automatic exposure and white balance of a simulated sCMOS device:
// after each frame they move the device's own exposure and white-balance
// settings a step towards the target, where the program reads them back as
// it reads any setting.
#include "simvideodevice.h"

#include "simlamp.h"

#include <algorithm>
#include <cmath>

namespace kvvin {

namespace {

// One step of a setting towards a target: a third of the way, at least one unit.
long approach(long value, double target, long lo, long hi)
{
    const double diff = target - double(value);
    long step = std::lround(diff * 0.3);
    if (step == 0 && std::fabs(diff) >= 1.0)
        step = diff > 0 ? 1 : -1;
    return std::max(lo, std::min(hi, value + step));
}

// A continuous exposure scaled by the damped ratio of target to mean grey;
// integer units move by at least one.
long scaledExposure(long value, double ratio, long lo, long hi)
{
    const double f = std::max(0.5, std::min(2.0, std::pow(ratio, 0.7)));
    long next = std::lround(double(value) * f);
    if (next == value)
        next += ratio > 1 ? 1 : -1;
    return std::max(lo, std::min(hi, next));
}

bool byteSet(const std::map<int, std::vector<uint8_t>>& control, int selector)
{
    const auto it = control.find(selector);
    return it != control.end() && !it->second.empty() && it->second[0] != 0;
}

} // namespace

bool SimVideoDevice::autoExposureOn() const
{
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model)
            return byteSet(m_control, 6);
        return m_cameraFlags.count(kExposure) && m_cameraFlags.at(kExposure) == kFlagAuto;
    case Convention::Selector: return selectorValue(7) != 0;
    case Convention::Register5:
    case Convention::Register6: return reg(19) != 0;
    }
    return false;
}

bool SimVideoDevice::autoWhiteBalanceOn() const
{
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model)
            return byteSet(m_control, 9);
        return m_procAmpFlags.count(kWhiteBalance) && m_procAmpFlags.at(kWhiteBalance) == kFlagAuto;
    case Convention::Selector: return selectorValue(8) != 0;
    case Convention::Register5:
    case Convention::Register6: return reg(16) != 0;
    }
    return false;
}

double SimVideoDevice::exposureTarget() const
{
    // Mean grey levels; each convention's default target gives 120.
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model) {
            const auto it = m_control.find(7);
            if (it != m_control.end() && it->second.size() >= 2)
                return 2.5 * double(it->second[0] | it->second[1] << 8);
        }
        return 120.0;
    case Convention::Selector: return 30.0 + 10.0 * double(selectorValue(68));
    case Convention::Register5:
    case Convention::Register6: return double(reg(4));
    }
    return 120.0;
}

void SimVideoDevice::exposureStep(double ratio)
{
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model) {
            if (std::fabs(std::log(ratio)) < 0.05)
                return;
            // Models E and F count the lines in a register, not in a timing setting.
            std::vector<uint8_t> none;
            const auto it = m_control.find(13);
            std::vector<uint8_t>& timing = it != m_control.end() ? it->second : none;
            const double us = m_sensor.exposureMicros(timing, m_regFile);
            const double f = std::max(0.5, std::min(2.0, std::pow(ratio, 0.7)));
            m_sensor.setExposureMicros(std::max(50.0, std::min(1e6, us * f)), &timing, &m_regFile);
        } else {
            // Whole steps of DirectShow's log2 unit: a step only when it
            // brings the picture nearer the target.
            long& v = m_camera[kExposure];
            if (ratio > 1.45 && v < 1)
                ++v;
            else if (ratio < 1.0 / 1.45 && v > -13)
                --v;
        }
        break;
    case Convention::Selector:
        if (std::fabs(std::log(ratio)) >= 0.05)
            m_selectors[12] = scaledExposure(selectorValue(12), ratio, 1, 999);
        break;
    case Convention::Register5:
    case Convention::Register6:
        if (std::fabs(std::log(ratio)) >= 0.05)
            m_procAmp[kBrightness] = scaledExposure(pa(kBrightness), ratio, 1, 2000);
        break;
    }
}

void SimVideoDevice::whiteBalanceStep()
{
    // Towards the gains that take the lamp's colour out.
    const double* lamp = SimLamp::cast();
    switch (m_spec.convention) {
    case Convention::Standard:
        if (m_spec.model) {
            double redTarget = 0, blueTarget = 0;
            unitBalanceTargets(&redTarget, &blueTarget);
            std::vector<uint8_t>& b = m_control[10];
            if (b.size() < 6)
                b.resize(6, 0);
            const long r = approach(b[0] | b[1] << 8, redTarget, 0, 255);
            const long blue = approach(b[4] | b[5] << 8, blueTarget, 0, 255);
            b[0] = uint8_t(r);
            b[1] = 0;
            b[4] = uint8_t(blue);
            b[5] = 0;
        } else {
            long& t = m_procAmp[kWhiteBalance];
            t = approach(t / 10, SimLamp::kKelvin / 10.0, 280, 650) * 10;
        }
        break;
    case Convention::Selector:
        m_selectors[69] = approach(selectorValue(69), 18.0 / lamp[0], 0, 63);
        m_selectors[71] = approach(selectorValue(71), 20.0 / lamp[2], 0, 63);
        break;
    case Convention::Register5: {
        long& focus = m_camera[kFocus];
        const long r = approach(focus & 0xFF, 128.0 / lamp[0], 0, 255);
        const long blue = approach((focus >> 8) & 0xFF, 128.0 / lamp[2], 0, 255);
        focus = blue << 8 | r;
        break;
    }
    case Convention::Register6:
        m_camera[kFocus] = approach(m_camera[kFocus], 128.0 / lamp[0], 0, 255);
        m_procAmp[kSharpness] = approach(pa(kSharpness), 128.0 / lamp[2], 0, 255);
        break;
    }
}

void SimVideoDevice::unitBalanceTargets(double* red, double* blue) const
{
    // Red and blue of 128 and green of 64 are unity: red and blue go with
    // the green gain, over the lamp's own red and blue.
    const double* lamp = SimLamp::cast();
    const auto it = m_control.find(10);
    const double green = it != m_control.end() && it->second.size() >= 4 ? double(it->second[2] | it->second[3] << 8)
                                                                            : 64.0;
    *red = 128.0 * green / 64.0 / lamp[0];
    *blue = 128.0 * green / 64.0 / lamp[2];
}

void SimVideoDevice::autoStep(double meanGrey)
{
    if (autoExposureOn())
        exposureStep(exposureTarget() / std::max(1.0, meanGrey));
    if (autoWhiteBalanceOn())
        whiteBalanceStep();
}

} // namespace kvvin
