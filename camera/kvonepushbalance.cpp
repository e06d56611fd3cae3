#include "camera/kvonepushbalance.h"

#include <algorithm>
#include <cmath>

namespace {
// Output of video encoded for display against a gain (the picture's
// response, before a step has shown the device's own).
constexpr double kDisplayResponse = 1.0 / 2.2;
// Responses outside this span are taken for noise of the measurement.
constexpr double kResponseLow = 0.1;
constexpr double kResponseHigh = 2.0;
// Gain steps smaller than this (in log) tell nothing of the response.
constexpr double kLeastStep = 0.01;
// Every second pixel of every second row is measured.
constexpr int kSampleStep = 2;
constexpr int kSums = 3 * 255 + 1;
} // namespace

KvOnePushBalance::Means KvOnePushBalance::measure(const uchar* rgb, int width, int height, int stride,
                                                  const QRect& region)
{
    Means m;
    if (!rgb || width <= 0 || height <= 0 || stride < 3 * width)
        return m;
    double sum[3] = {0, 0, 0};
    long long count = 0;
    auto add = [&](const uchar* p) {
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        ++count;
    };
    if (!region.isEmpty()) {
        const QRect r = region & QRect(0, 0, width, height);
        for (int y = r.top(); y <= r.bottom(); y += kSampleStep) {
            const uchar* line = rgb + qsizetype(y) * stride;
            for (int x = r.left(); x <= r.right(); x += kSampleStep)
                add(line + 3 * x);
        }
    } else {
        // The brightest quarter: the level of brightness (sum of the three
        // channels) above which a quarter of the pixels lie, then the mean
        // of those pixels.
        long long histogram[kSums] = {};
        long long total = 0;
        for (int y = 0; y < height; y += kSampleStep) {
            const uchar* line = rgb + qsizetype(y) * stride;
            for (int x = 0; x < width; x += kSampleStep, ++total) {
                const uchar* p = line + 3 * x;
                ++histogram[p[0] + p[1] + p[2]];
            }
        }
        const long long quarter = std::max(1LL, total / 4);
        int level = kSums - 1;
        for (long long above = histogram[level]; above < quarter && level > 0;)
            above += histogram[--level];
        for (int y = 0; y < height; y += kSampleStep) {
            const uchar* line = rgb + qsizetype(y) * stride;
            for (int x = 0; x < width; x += kSampleStep) {
                const uchar* p = line + 3 * x;
                if (p[0] + p[1] + p[2] >= level)
                    add(p);
            }
        }
    }
    if (count == 0)
        return m;
    for (int c = 0; c < 3; ++c)
        m.rgb[c] = sum[c] / double(count);
    m.valid = true;
    return m;
}

void KvOnePushBalance::begin(const Gain gains[3])
{
    for (int c = 0; c < 3; ++c) {
        m_gain[c] = gains[c];
        m_response[c] = kDisplayResponse;
        m_lastRatio[c] = 0;
        m_lastGainRatio[c] = 0;
    }
    m_haveLast = false;
    m_steps = 0;
    m_running = m_gain[Red].used || m_gain[Blue].used;
}

bool KvOnePushBalance::isNeutral(const Means& background, const Gain gains[3])
{
    for (int c : {Red, Blue})
        if (gains[c].used && std::fabs(background.ratio(c) - 1.0) > kTolerance)
            return false;
    return true;
}

bool KvOnePushBalance::measured(const Means& background)
{
    if (!m_running)
        return false;
    if (!background.valid || background.rgb[Green] <= 0 || isNeutral(background, m_gain) || m_steps >= kMaxSteps) {
        m_running = false;
        return false;
    }
    // Red and blue are set against green: the picture's red and blue
    // against green follow the gains' ratios to green.
    const bool greenUsed = m_gain[Green].used;
    const double green = greenUsed ? std::max(1, m_gain[Green].value) : 1.0;
    double target[3] = {double(m_gain[Red].value), double(m_gain[Green].value), double(m_gain[Blue].value)};
    for (int c : {Red, Blue}) {
        if (!m_gain[c].used)
            continue;
        const double ratio = std::max(1e-3, background.ratio(c));
        const double gainRatio = std::max(1, m_gain[c].value) / green;
        if (m_haveLast && m_lastRatio[c] > 0 && m_lastGainRatio[c] > 0) {
            const double step = std::log(gainRatio / m_lastGainRatio[c]);
            if (std::fabs(step) > kLeastStep) {
                const double response = std::log(ratio / m_lastRatio[c]) / step;
                if (response >= kResponseLow && response <= kResponseHigh)
                    m_response[c] = response;
            }
        }
        m_lastRatio[c] = ratio;
        m_lastGainRatio[c] = gainRatio;
        target[c] = gainRatio * std::pow(ratio, -1.0 / m_response[c]) * green;
    }
    m_haveLast = true;
    // A red or blue past its maximum lowers all three, where green can follow.
    if (greenUsed) {
        double scale = 1.0;
        for (int c : {Red, Blue})
            if (m_gain[c].used && target[c] > m_gain[c].max && target[c] > 0)
                scale = std::min(scale, m_gain[c].max / target[c]);
        for (double& t : target)
            t *= scale;
    }
    bool moved = false;
    int next[3];
    for (int c = 0; c < 3; ++c) {
        const Gain& g = m_gain[c];
        next[c] = g.used ? int(std::lround(std::max(double(g.min), std::min(double(g.max), target[c])))) : g.value;
        moved = moved || next[c] != g.value;
    }
    if (!moved) {
        m_running = false;
        return false;
    }
    for (int c = 0; c < 3; ++c)
        m_gain[c].value = next[c];
    return true;
}

void KvOnePushBalance::written()
{
    if (m_running && ++m_steps >= kMaxSteps)
        m_running = false;
}
