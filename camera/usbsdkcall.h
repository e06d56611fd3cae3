#pragma once
// Calls of the USB camera SDK through the entry table: a missing entry is a
// failed operation, never a call through a null pointer.

#include "camera/sdkentrytable.h"
#include "kovracam_api.h"

template <typename Fn, typename... Args>
int32_t usbCall(QFunctionPointer SdkEntryTable::*entry, Args... args)
{
    Fn f = sdkEntry<Fn>(entry);
    return f ? f(args...) : KOVRACAM_E_FAIL;
}

// USBCALL(name, handle, args...) calls Kovracam_<name>.
#define USBCALL(name, ...) usbCall<PKovracam_##name>(&SdkEntryTable::Kovracam_##name, __VA_ARGS__)
