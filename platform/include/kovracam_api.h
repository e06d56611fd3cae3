#pragma once
// Call signatures and records of the USB camera SDK "kovracam" (our
// stand-in for the maker's library). Shared by the program and the stand-in.

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVRACAM_API __attribute__((visibility("default")))

typedef const char* (*PDllPrefix)(void);

#ifdef __cplusplus
}
#endif
