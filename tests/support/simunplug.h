#pragma once
// Unplugs a simulated USB camera now, through the stand-in's diagnostic
// option; it comes back after replugMs (0: it stays unplugged). True when
// the camera took the request. Tests use it to unplug at the moment they
// choose rather than at a scripted time.

class KvCamera;

namespace kvtest {

bool simUnplugNow(KvCamera* cam, int replugMs = 500);

} // namespace kvtest
