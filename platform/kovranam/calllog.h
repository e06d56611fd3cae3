#pragma once
// Optional log of the calls made into the library (control key "log"): one
// line per call with the milliseconds since the log was set, appended to the
// named file. Off when no file is named.

#include <chrono>
#include <mutex>
#include <string>

namespace kovranam {

class CallLog
{
public:
    static CallLog& instance();

    void setPath(const std::string& path);
    bool enabled() const;
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    mutable std::mutex m_mutex;
    std::string m_path;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace kovranam
