#pragma once
// Unplugs a simulated USB camera now, through the stand-in's diagnostic
// option; it comes back after replugMs (0: it stays unplugged). True when
// the camera took the request. Tests use it to unplug at the moment they
// choose rather than at a scripted time.
#include "camera/kvcamera.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"

inline bool simUnplugNow(KvCamera* cam, int replugMs = 500)
{
    if (!cam)
        return false;
    auto put = sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option);
    return put && put(cam->deviceHandle(), KOVRACAM_OPTION_SIM_UNPLUG, replugMs) == KOVRACAM_S_OK;
}
