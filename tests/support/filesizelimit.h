#pragma once
// While it lives, files the process writes cannot grow past the limit: a
// write beyond fails as it does on a full disk (tests run as root, so a
// full disk cannot be had by permissions).
#include <sys/resource.h>

namespace kvtest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

} // namespace kvtest
