/*
 * Turns the fault text into a list sorted by time, which takeDue then consumes from the front as
 * the caller's elapsed time grows. The sort is what lets takeDue stop at the first later fault and
 * nextAtMs look at the front alone.
 */
#include "faultscript.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kovranam {

namespace {
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool toNumber(const std::string& s, long long& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    // The number must run to the end of the string, so "80x" fails, and so does a negative one.
    return end && *end == '\0' && out >= 0;
}
} // namespace

FaultScript FaultScript::parse(const std::string& text)
{
    FaultScript script;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item = trim(item);
        const auto colon = item.find(':');
        const auto at = item.find('@');
        // The camera number is cut out between the two marks, so the colon has to come first.
        if (colon == std::string::npos || at == std::string::npos || at < colon)
            continue;
        const std::string kind = item.substr(0, colon);
        Fault f {};
        if (kind == "unplug")
            f.kind = Kind::Unplug;
        else if (kind == "replug")
            f.kind = Kind::Replug;
        else if (kind == "error")
            f.kind = Kind::Error;
        else if (kind == "slow")
            f.kind = Kind::Slow;
        else
            continue;
        long long camera = 0;
        if (!toNumber(item.substr(colon + 1, at - colon - 1), camera))
            continue;
        // For "slow:0@1000+400" this is "1000+400": the part after the plus gives duration 400,
        // the rest atMs 1000. Without a plus the duration stays 0.
        std::string when = item.substr(at + 1);
        const auto plus = when.find('+');
        long long atMs = 0, duration = 0;
        if (plus != std::string::npos) {
            if (!toNumber(when.substr(plus + 1), duration))
                continue;
            when = when.substr(0, plus);
        }
        if (!toNumber(when, atMs))
            continue;
        f.camera = int(camera);
        f.atMs = atMs;
        f.durationMs = duration;
        script.m_faults.push_back(f);
    }
    // Stable, so that faults set for the same millisecond run in the order they were written.
    std::stable_sort(script.m_faults.begin(), script.m_faults.end(),
                     [](const Fault& a, const Fault& b) { return a.atMs < b.atMs; });
    return script;
}

std::vector<FaultScript::Fault> FaultScript::takeDue(long long elapsedMs)
{
    std::vector<Fault> due;
    auto it = m_faults.begin();
    // A fault set for exactly elapsedMs is due. Those passed over here are erased below, so a
    // second call does not return them again.
    while (it != m_faults.end() && it->atMs <= elapsedMs)
        ++it;
    due.assign(m_faults.begin(), it);
    m_faults.erase(m_faults.begin(), it);
    return due;
}

long long FaultScript::nextAtMs() const
{
    return m_faults.empty() ? -1 : m_faults.front().atMs;
}

} // namespace kovranam
