#pragma once
// The stand-in SDK libraries of the build (platform/), found in the folder
// CTest names in KV_BIN_DIR, where the build puts the program and them.
#include <QString>

namespace kvtest {

// The simulated USB and network camera libraries' file names.
constexpr char kUsbLibrary[] = "libkovracam.so";
constexpr char kNetworkLibrary[] = "libkovranam.so";

// The build's program folder ("." when KV_BIN_DIR is not set).
QString binDir();
// The path of a library of the build's program folder.
QString standInLibraryPath(const char* file);

// A stand-in library loaded on its own and its entries resolved by name, as
// the program does. It stays loaded when this goes: its threads live until
// the process ends.
class StandInLibrary
{
public:
    explicit StandInLibrary(const char* file);
    bool loaded() const { return m_handle != nullptr; }

    template <typename Fn>
    Fn entry(const char* name) const
    {
        return reinterpret_cast<Fn>(resolve(name));
    }

private:
    void* resolve(const char* name) const;

    void* m_handle = nullptr;
};

} // namespace kvtest
