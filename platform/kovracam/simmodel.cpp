/*
 * Holds the constant table of simulated cameras and finds an entry by its kind. Each SimModel row
 * points at one SDK description and adds sensor timing, ranges and scene data. The table lives
 * until the program ends, so the pointers handed out can be stored and read without a lock.
 */
#include "simmodel.h"

namespace kovracam {

namespace {

const KovracamModelV2 kColourModel = {
    L"Sim Colour C1",
    KOVRACAM_FLAG_CMOS | KOVRACAM_FLAG_BINSKIP | KOVRACAM_FLAG_USB30 | KOVRACAM_FLAG_TEC
        | KOVRACAM_FLAG_GETTEMPERATURE | KOVRACAM_FLAG_FAN | KOVRACAM_FLAG_TEC_ONOFF
        | KOVRACAM_FLAG_TRIGGER_SOFTWARE | KOVRACAM_FLAG_TRIGGER_EXTERNAL | KOVRACAM_FLAG_AUTOFOCUS
        | KOVRACAM_FLAG_CG | KOVRACAM_FLAG_LIGHTSOURCE | KOVRACAM_FLAG_ROI_HARDWARE,
    3, 3, 3, 3, 4, 2.4f, 2.4f,
    {{2592, 1944}, {1296, 972}, {648, 486}}};

const KovracamModelV2 kMonoModel = {
    L"Sim Mono M1",
    KOVRACAM_FLAG_CMOS | KOVRACAM_FLAG_MONO | KOVRACAM_FLAG_BINSKIP | KOVRACAM_FLAG_USB30
        | KOVRACAM_FLAG_TRIGGER_SOFTWARE | KOVRACAM_FLAG_TRIGGER_SINGLE | KOVRACAM_FLAG_CGHDR
        | KOVRACAM_FLAG_FOCUSMOTOR | KOVRACAM_FLAG_ROI_HARDWARE,
    2, 3, 2, 0, 0, 1.85f, 1.85f,
    {{4000, 3000}, {2000, 1500}, {1000, 750}}};

const KovracamModelV2 kStitchModel = {
    L"Sim Stage Scanner",
    KOVRACAM_FLAG_CMOS | KOVRACAM_FLAG_USB30 | KOVRACAM_FLAG_GETTEMPERATURE
        | KOVRACAM_FLAG_TRIGGER_SOFTWARE | KOVRACAM_FLAG_LIGHTSOURCE,
    1, 2, 2, 0, 0, 3.75f, 3.75f,
    {{1280, 960}, {640, 480}}};

const KovracamModelV2 kEdfModel = {
    L"Sim Focus Sweeper",
    KOVRACAM_FLAG_CMOS | KOVRACAM_FLAG_USB30 | KOVRACAM_FLAG_GETTEMPERATURE
        | KOVRACAM_FLAG_TRIGGER_EXTERNAL | KOVRACAM_FLAG_FOCUSMOTOR,
    1, 2, 2, 0, 0, 2.9f, 2.9f,
    {{1920, 1080}, {960, 540}}};

// Rows are positional, in SimModel's member order. Keep them in step with the flags:
// hasTemperature goes with KOVRACAM_FLAG_GETTEMPERATURE, a nonzero light range with
// KOVRACAM_FLAG_LIGHTSOURCE, and stitch, with no focus flag, has an all-zero focus range. At 80e6
// pixels a second, 2592 x 1944 allows about 15.9 frames a second, while 648 x 486 would allow 254
// and so meets the ceiling of 60.
const SimModel kModels[] = {
    {"colour", L"Sim Colour C1 (cooled)", L"kvsim-c1-", &kColourModel, 80e6, 60.0,
     50, 5000000, 8000, 100, 1600, 100, 12, true, 25.0,
     {4000, 0, 2000, 4200, -200, 3, 3}, 100, 80, 1.25, StageKind::Fixed, FocusKind::Motor, 4700.0, 1080},
    {"mono", L"Sim Mono M1", L"kvsim-m1-", &kMonoModel, 125e6, 60.0,
     30, 10000000, 6000, 100, 3200, 100, 14, false, 0.0,
     {6000, 0, 3000, 6200, -200, 1, 1}, 0, 0, 1.1, StageKind::Fixed, FocusKind::Motor, 5600.0, 1000},
    {"stitch", L"Sim Stage Scanner", L"kvsim-s1-", &kStitchModel, 40e6, 60.0,
     100, 2000000, 5000, 100, 800, 100, 10, true, 33.0,
     {0, 0, 0, 0, 0, 0, 0}, 255, 200, 3.0, StageKind::Scanner, FocusKind::None, 6000.0, 1000},
    {"edf", L"Sim Focus Sweeper", L"kvsim-f1-", &kEdfModel, 64e6, 60.0,
     100, 2000000, 5000, 100, 800, 100, 10, true, 35.0,
     {1000, 0, 500, 1100, -100, 1, 1}, 0, 0, 1.15, StageKind::Fixed, FocusKind::Sweeper, 5200.0, 960},
};

} // namespace

// The match is case-sensitive, so kind must already be lower case. A new row can be chosen from
// the control file only once SimControl::fromEnvironment accepts its kind too.
const SimModel* simModelByKind(const std::string& kind)
{
    for (const SimModel& m : kModels)
        if (kind == m.kind)
            return &m;
    return nullptr;
}

} // namespace kovracam
