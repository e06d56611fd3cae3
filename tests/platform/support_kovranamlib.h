#pragma once
// Loads the network camera library of the build (KV_BIN_DIR) and resolves
// its entries by name, as the program does.

#include "kovranam_api.h"
#include "kovrasim_api.h"
#include "tests/support/kvtestwait.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace kvtest {

class KovranamLib
{
public:
    KovranamLib()
    {
        const char* dir = std::getenv("KV_BIN_DIR");
        const std::string path = std::string(dir ? dir : ".") + "/libkovranam.so";
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // The library stays loaded: its thread lives until the process ends.
    bool loaded() const { return m_handle != nullptr; }

    template <typename Fn>
    Fn entry(const char* name) const
    {
        return m_handle ? reinterpret_cast<Fn>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle = nullptr;
};

} // namespace kvtest
