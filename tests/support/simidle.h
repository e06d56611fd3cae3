#pragma once
// Whether a simulated USB camera's frame thread has nothing to do until it
// is asked (the stand-in's diagnostic option KOVRACAM_OPTION_SIM_IDLE): in
// trigger mode no frame owed or being made and the notice of every frame
// made given; stopped, failed or unplugged. A test that waits for it and then
// for a round trip through the GUI thread's queue (kvtest::roundTrip) knows
// that every frame still to come has come, with no waiting on time.

class KvCamera;

namespace kvtest {

bool simCameraIdle(const KvCamera* cam);

} // namespace kvtest
