#pragma once
// The simulated camera models: the SDK's model description plus what the
// simulation needs to know of each (sensor speed, ranges, specimen).

#include "kovracam_api.h"

#include <string>

namespace kovracam {

enum class StageKind { Fixed, Scanner };
enum class FocusKind { None, Motor, Sweeper };

struct SimModel
{
    const char* kind;                 // control-file name: colour, mono, stitch, edf
    const wchar_t* displayName;
    const wchar_t* idStem;
    const KovracamModelV2* model;
    double pixelRate;                 // pixels a second read out at the highest speed level
    double maxFps;                    // frame-rate ceiling
    unsigned expoMin, expoMax, expoDef;   // microseconds
    uint16_t gainMin, gainMax, gainDef;   // percent
    int maxBitDepth;                  // bits of the high bit depth
    bool hasTemperature;              // sensor temperature readable
    double ambient;                   // degrees Celsius of the uncooled sensor
    KovracamAfParam af;               // focus range (when a focus flag is set)
    int lightMax, lightDef;           // built-in light (when the light flag is set)
    double sceneScale;                // specimen size as a multiple of the field
    StageKind stage;
    FocusKind focus;
    double lampTemp;                  // colour temperature of the simulated lamp
    int lampTint;

    bool has(uint64_t flag) const { return (model->flag & flag) != 0; }
    bool mono() const { return has(KOVRACAM_FLAG_MONO); }
    unsigned width(unsigned i) const { return model->res[i].width; }
    unsigned height(unsigned i) const { return model->res[i].height; }
};

// The model of a control-file kind, null for an unknown kind.
const SimModel* simModelByKind(const std::string& kind);

} // namespace kovracam
