#pragma once
// Control settings of the simulated SDK libraries, for tests and demos.
// The environment variable KOVRA_SIM_CONFIG may name a small text file:
//
//   # comment
//   [kovracam]            section per library (or per camera, see the library)
//   seed = 1234
//   cameras = colour, mono, stitch, edf
//
// Only the stand-in libraries read it; the program itself reads none of it.
// Header-only so that each stand-in library carries its own copy.

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace kovrasim {

class SimConfig
{
public:
    using Section = std::map<std::string, std::string>;

    // Reads the file named by KOVRA_SIM_CONFIG; empty when unset or unreadable.
    static SimConfig fromEnvironment()
    {
        SimConfig c;
        if (const char* path = std::getenv("KOVRA_SIM_CONFIG"))
            c.load(path);
        return c;
    }

    bool load(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return false;
        std::string line, section;
        while (std::getline(in, line)) {
            line = trim(stripComment(line));
            if (line.empty())
                continue;
            if (line.front() == '[' && line.back() == ']') {
                section = trim(line.substr(1, line.size() - 2));
                continue;
            }
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            m_sections[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
        return true;
    }

    bool has(const std::string& section, const std::string& key) const
    {
        auto s = m_sections.find(section);
        return s != m_sections.end() && s->second.count(key);
    }

    std::string value(const std::string& section, const std::string& key, const std::string& def = {}) const
    {
        auto s = m_sections.find(section);
        if (s == m_sections.end())
            return def;
        auto k = s->second.find(key);
        return k == s->second.end() ? def : k->second;
    }

    long long number(const std::string& section, const std::string& key, long long def) const
    {
        const std::string v = value(section, key);
        if (v.empty())
            return def;
        char* end = nullptr;
        const long long n = std::strtoll(v.c_str(), &end, 0);
        return (end && *end == '\0') ? n : def;
    }

    double real(const std::string& section, const std::string& key, double def) const
    {
        const std::string v = value(section, key);
        if (v.empty())
            return def;
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        return (end && *end == '\0') ? d : def;
    }

    const std::map<std::string, Section>& sections() const { return m_sections; }

private:
    static std::string stripComment(const std::string& s)
    {
        const auto hash = s.find('#');
        return hash == std::string::npos ? s : s.substr(0, hash);
    }
    static std::string trim(const std::string& s)
    {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos)
            return {};
        const auto e = s.find_last_not_of(" \t\r\n");
        return s.substr(b, e - b + 1);
    }

    std::map<std::string, Section> m_sections;
};

} // namespace kovrasim
