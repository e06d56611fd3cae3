#pragma once
// Control settings of the simulated USB cameras, for tests and demos.
//
// The file named by the environment variable KOVRA_SIM_CONFIG is read again
// at every Kovracam_EnumV2 and Kovracam_Open, so a test may rewrite it
// between cases. Keys of section [kovracam] (all optional):
//
//   cameras = colour, mono, stitch, edf   simulated cameras present, in
//                                         order; a kind may repeat; "none"
//                                         for no camera (default: all four)
//   seed = 1234                           random seed of specimen, dark
//                                         pattern and noise (default fixed)
//   stage.path = serpentine | fixed       stage scanner's path (serpentine)
//   stage.step = 0.03                     stage movement a frame, share of
//                                         the field (0.005..0.2)
//   stage.overlap = 0.3                   overlap of neighbouring rows
//                                         (0.05..0.9)
//   focus.sweep = on | off                focus sweeper sweeps (on)
//   focus.period = 6                      seconds of one up-and-down sweep
//   trigger.external_hz = 2               rate of the simulated external
//                                         trigger signal
//   cooler.tau = 8                        seconds of the cooler's time
//                                         constant
//   fault.camera = colour                 kind hit by the faults below
//                                         (default: every camera); their
//                                         times count from the first start
//                                         of streaming, once the camera's
//                                         specimen is ready
//   fault.error = 5.0                     seconds after streaming starts:
//                                         event 0x80, delivery stops
//   fault.unplug = 8.0                    seconds after streaming starts:
//                                         the camera is unplugged (event
//                                         0x81, device notice)
//   fault.replug = 3.0                    seconds after the unplug: it is
//                                         plugged in again (device notice)
//   fault.slow = 2.0                      seconds after streaming starts:
//                                         one frame comes late ...
//   fault.slow_ms = 1500                  ... by this many milliseconds
//   readout_ms = 0                        extra time each frame takes to
//                                         be read out (a slow link),
//                                         0..5000
//   log = /tmp/kovracam.log               appends one line per call received
//
// Camera kinds: colour "Sim Colour C1 (cooled)", mono "Sim Mono M1",
// stitch "Sim Stage Scanner", edf "Sim Focus Sweeper".

#include <string>
#include <vector>

namespace kovracam {

struct SimControl
{
    std::vector<std::string> cameras {"colour", "mono", "stitch", "edf"};
    unsigned long long seed = 0x4b6f7672ULL;
    bool serpentine = true;
    double stageStep = 0.03;
    double stageOverlap = 0.3;
    bool focusSweep = true;
    double focusPeriod = 6.0;
    double externalTriggerHz = 2.0;
    double coolerTau = 8.0;
    std::string faultCamera;          // empty: every camera
    double faultError = -1;           // seconds, negative: none
    double faultUnplug = -1;
    double faultReplug = -1;
    double faultSlow = -1;
    int faultSlowMs = 1500;
    int readoutMs = 0;
    std::string logPath;

    // Reads the file named by KOVRA_SIM_CONFIG; defaults where unset.
    static SimControl fromEnvironment();
    bool faultsHit(const std::string& kind) const { return faultCamera.empty() || faultCamera == kind; }
};

} // namespace kovracam
