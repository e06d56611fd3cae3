/*
 * Appends one line per call to the named file, opening and closing it each time so that nothing
 * waits in a buffer between calls. One mutex guards the path, the start time and the writing, so
 * lines from several threads do not mix.
 */
#include "calllog.h"

#include <cstdarg>
#include <cstdio>

namespace kovranam {

CallLog& CallLog::instance()
{
    static CallLog log;
    return log;
}

void CallLog::setPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    // Times count from the latest setPath, even when the path stays the same.
    m_start = std::chrono::steady_clock::now();
}

bool CallLog::enabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_path.empty();
}

void CallLog::line(const char* format, ...)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_path.empty())
        return;
    FILE* f = std::fopen(m_path.c_str(), "a");
    if (!f)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    std::fprintf(f, "%8lld ", static_cast<long long>(ms.count()));
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

} // namespace kovranam
