/*
 * Reads the idle option through the SDK table's entry; a null camera, a missing entry or a failed
 * call counts as not idle.
 */
#include "simidle.h"

#include "camera/kvcamera.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"

namespace kvtest {

bool simCameraIdle(const KvCamera* cam)
{
    if (!cam)
        return false;
    auto get = sdkEntry<PKovracam_get_Option>(&SdkEntryTable::Kovracam_get_Option);
    int idle = 0;
    return get && get(cam->deviceHandle(), KOVRACAM_OPTION_SIM_IDLE, &idle) == KOVRACAM_S_OK && idle == 1;
}

} // namespace kvtest
