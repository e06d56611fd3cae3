/*
 * Turns the settings file into one SimControl value. fromEnvironment starts from the member
 * defaults, reads its keys through SimConfig and bounds the numbers that have a working range, so
 * a caller gets a filled-in struct and no error result.
 */
#include "simcontrol.h"

#include "simconfig.h"

#include <algorithm>
#include <cctype>

namespace kovracam {

namespace {

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, so each byte passes through unsigned char
    // first.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    // Trims the collected entry, lowers it and drops it when blank: "Mono, ;EDF" gives mono and
    // edf.
    auto flush = [&] {
        const auto b = cur.find_first_not_of(" \t");
        if (b != std::string::npos) {
            const auto e = cur.find_last_not_of(" \t");
            out.push_back(lower(cur.substr(b, e - b + 1)));
        }
        cur.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';')
            flush();
        else
            cur += c;
    }
    // The last entry has no separator after it, so the loop leaves it in cur.
    flush();
    return out;
}

// A NaN comes out as hi, since std::min(hi, v) keeps its first argument when the comparison is
// false.
double clampReal(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

} // namespace

SimControl SimControl::fromEnvironment()
{
    SimControl c;
    const kovrasim::SimConfig cfg = kovrasim::SimConfig::fromEnvironment();
    const std::string s = "kovracam";
    if (cfg.has(s, "cameras")) {
        std::vector<std::string> kinds;
        for (const std::string& k : splitList(cfg.value(s, "cameras")))
            if (k == "colour" || k == "color" || k == "mono" || k == "stitch" || k == "edf")
                kinds.push_back(k == "color" ? "colour" : k);
        c.cameras = kinds;   // "none" or unknown kinds only: no camera
    }
    // A negative seed wraps to a large unsigned one: -1 becomes 2^64 - 1.
    c.seed = static_cast<unsigned long long>(cfg.number(s, "seed", static_cast<long long>(c.seed)));
    // Anything but "fixed", a misspelling included, means serpentine.
    c.serpentine = lower(cfg.value(s, "stage.path", "serpentine")) != "fixed";
    c.stageStep = clampReal(cfg.real(s, "stage.step", c.stageStep), 0.005, 0.2);
    c.stageOverlap = clampReal(cfg.real(s, "stage.overlap", c.stageOverlap), 0.05, 0.9);
    c.focusSweep = lower(cfg.value(s, "focus.sweep", "on")) != "off";
    c.focusPeriod = clampReal(cfg.real(s, "focus.period", c.focusPeriod), 0.5, 600.0);
    c.externalTriggerHz = clampReal(cfg.real(s, "trigger.external_hz", c.externalTriggerHz), 0.01, 100.0);
    c.coolerTau = clampReal(cfg.real(s, "cooler.tau", c.coolerTau), 0.1, 600.0);
    // faultsHit compares exactly, so the spelling must end up as the one stored in cameras.
    c.faultCamera = lower(cfg.value(s, "fault.camera"));
    if (c.faultCamera == "color")
        c.faultCamera = "colour";
    c.faultError = cfg.real(s, "fault.error", -1);
    c.faultUnplug = cfg.real(s, "fault.unplug", -1);
    c.faultReplug = cfg.real(s, "fault.replug", -1);
    c.faultSlow = cfg.real(s, "fault.slow", -1);
    // Clamped as long long before narrowing to int: 90000 becomes 60000.
    c.faultSlowMs = static_cast<int>(std::max(0LL, std::min(60000LL, cfg.number(s, "fault.slow_ms", 1500))));
    c.readoutMs = static_cast<int>(std::max(0LL, std::min(5000LL, cfg.number(s, "readout_ms", 0))));
    c.logPath = cfg.value(s, "log");
    return c;
}

} // namespace kovracam
