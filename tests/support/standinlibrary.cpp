/*
 * Builds library paths from the program folder, where an empty KV_BIN_DIR counts as unset, and
 * resolves names through the dlopen handle.
 */
#include "standinlibrary.h"

#include <dlfcn.h>

namespace kvtest {

QString binDir()
{
    const QString dir = qEnvironmentVariable("KV_BIN_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

QString standInLibraryPath(const char* file)
{
    return binDir() + QLatin1Char('/') + QString::fromLatin1(file);
}

// RTLD_NOW makes an unresolved symbol fail here rather than at a later call.
StandInLibrary::StandInLibrary(const char* file)
    : m_handle(dlopen(standInLibraryPath(file).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
{
}

void* StandInLibrary::resolve(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace kvtest
