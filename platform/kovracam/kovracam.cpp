// Entry points of the simulated USB camera library.
#include "kovracam_api.h"

extern "C" {

KOVRACAM_API const char* DllPrefix()
{
    return "Kovracam";
}

} // extern "C"
