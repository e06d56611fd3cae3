/*
 * Passes replugMs as the unplug option's value on the camera's handle; a null camera or missing
 * entry gives false.
 */
#include "simunplug.h"

#include "camera/kvcamera.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"

namespace kvtest {

bool simUnplugNow(KvCamera* cam, int replugMs)
{
    if (!cam)
        return false;
    auto put = sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option);
    return put && put(cam->deviceHandle(), KOVRACAM_OPTION_SIM_UNPLUG, replugMs) == KOVRACAM_S_OK;
}

} // namespace kvtest
