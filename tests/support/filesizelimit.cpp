/*
 * Lowers only the soft limit and ignores SIGXFSZ, which would otherwise end the process at an
 * oversized write; the destructor restores both.
 */
#include "filesizelimit.h"

#include <csignal>

namespace kvtest {

FileSizeLimit::FileSizeLimit(rlim_t limit)
{
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit now = m_old;
    now.rlim_cur = limit;
    m_set = setrlimit(RLIMIT_FSIZE, &now) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_signal);
}

} // namespace kvtest
