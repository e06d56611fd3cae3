#pragma once
// Call signatures of the network camera SDK "kovranam" (our stand-in for the
// maker's library). Shared by the program and the stand-in library.

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVRANAM_API __attribute__((visibility("default")))

// Event callback registered with Kovranam_Init: (event, value, context).
typedef void (*KovranamEventCallback)(unsigned event, unsigned value, void* context);

typedef int (*PKovranam_Init)(KovranamEventCallback cb, void* context);
typedef void (*PKovranam_Fini)(void);
typedef void (*PKovranam_PriFlag)(int a, int b);

#ifdef __cplusplus
}
#endif
