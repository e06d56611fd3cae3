/*
 * Holds the state of a simulated camera as a table of limits and a table of current values. create
 * first marks every parameter as absent, then gives the chosen model its identity, resolutions and
 * descriptors. get, put and adjust all ask supports first; get and put answer with codes, while
 * adjust clamps and tells only whether something changed. runWhiteBalance builds on adjust.
 */
#include "simdevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kovranam {

namespace {
// Clears the whole field and copies at most size - 1 bytes, so the text ends in a zero even when
// it is cut. size must be at least 1.
void copyText(char* dst, size_t size, const std::string& s)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, s.data(), std::min(size - 1, s.size()));
}
} // namespace

// Makes a parameter available and sets it to its default. id is used as an index unchecked, so it
// must be below KOVRANAM_MAX_PARA.
void SimDevice::setDescriptor(unsigned id, int minimum, int maximum, int def)
{
    NetParaDescriptor& d = m_record.para[id];
    d.unsupported = 0;
    d.minimum = minimum;
    d.maximum = maximum;
    d.defValue = def;
    m_values[id] = def;
}

std::unique_ptr<SimDevice> SimDevice::create(const std::string& model, int place)
{
    std::unique_ptr<SimDevice> d(new SimDevice);
    for (NetParaDescriptor& p : d->m_record.para)
        p = NetParaDescriptor { 1, 0, 0, 0 };

    std::string name, modelText;
    if (model == "colour" || model == "color") {
        modelText = "NC20C";
        name = "NC20C";
        d->m_colour = true;
        // The largest mode must stand first: it is the default, index 0, and sets the limits of
        // the white balance rectangle below.
        d->m_resolutions = { { 1920, 1080, 30 }, { 1280, 720, 60 }, { 640, 360, 90 } };
        d->m_record.flags = KOVRANAM_FLAG_WB_RGBGAIN | KOVRANAM_FLAG_WB_RECT | KOVRANAM_FLAG_HZ_AUTOEXPO;
    } else if (model == "mono") {
        modelText = "NC13M";
        name = "NC13M";
        d->m_colour = false;
        d->m_altFlips = true;
        d->m_resolutions = { { 1280, 960, 30 }, { 640, 480, 60 } };
        d->m_record.flags = KOVRANAM_FLAG_WB_TEMPTINT;
    } else {
        return nullptr;
    }

    char buf[64];
    std::snprintf(buf, sizeof buf, "%s-%04d", modelText.c_str(), 1001 + place);
    d->m_id = buf;
    copyText(d->m_record.id, sizeof d->m_record.id, d->m_id);
    copyText(d->m_record.name, sizeof d->m_record.name, name);
    std::snprintf(buf, sizeof buf, "192.168.10.%d", 21 + place);
    copyText(d->m_record.address, sizeof d->m_record.address, buf);
    copyText(d->m_record.model, sizeof d->m_record.model, modelText);
    std::snprintf(buf, sizeof buf, "KV%08d", 3100 + place);
    copyText(d->m_record.serial, sizeof d->m_record.serial, buf);
    copyText(d->m_record.firmware, sizeof d->m_record.firmware, "2.4.1");

    const Resolution& largest = d->m_resolutions.front();
    d->setDescriptor(KOVRANAM_PARA_EXPOTIME, 100, 1000000, 10000);
    d->setDescriptor(KOVRANAM_PARA_AGAIN, 100, 500, 100);
    d->setDescriptor(KOVRANAM_PARA_EXPOTARGET, 16, 235, 120);
    d->setDescriptor(KOVRANAM_PARA_CONTRAST, -100, 100, 0);
    d->setDescriptor(KOVRANAM_PARA_BRIGHTNESS, -64, 64, 0);
    d->setDescriptor(KOVRANAM_PARA_GAMMA, 20, 180, 100);
    d->setDescriptor(KOVRANAM_PARA_AEXPO, 0, 1, 0);
    d->setDescriptor(KOVRANAM_PARA_BINSKIP, 0, 1, 0);
    d->setDescriptor(KOVRANAM_PARA_HZ, 0, 2, 1);
    d->setDescriptor(KOVRANAM_PARA_LOWLIGHT, 0, 1, 0);
    d->setDescriptor(KOVRANAM_PARA_SHARPNESS, 0, 100, 0);
    d->setDescriptor(KOVRANAM_PARA_DENOISE, 0, 100, 0);
    d->setDescriptor(KOVRANAM_PARA_RESOLUTION, 0, int(d->m_resolutions.size()) - 1, 0);
    if (d->m_colour) {
        d->setDescriptor(KOVRANAM_PARA_WBTEMP, 2000, 15000, 6503);
        d->setDescriptor(KOVRANAM_PARA_WBTINT, 200, 2500, 1000);
        d->setDescriptor(KOVRANAM_PARA_HUE, -180, 180, 0);
        d->setDescriptor(KOVRANAM_PARA_SATURATION, 0, 255, 128);
        d->setDescriptor(KOVRANAM_PARA_AWB, 0, 1, 0);
        d->setDescriptor(KOVRANAM_PARA_WBGAIN_R, -127, 127, 0);
        d->setDescriptor(KOVRANAM_PARA_WBGAIN_G, -127, 127, 0);
        d->setDescriptor(KOVRANAM_PARA_WBGAIN_B, -127, 127, 0);
        // Starts centred: at 1920 pixels x is 720 and the width 480, which puts the middle at 960.
        // The limits stay those of the largest mode when a smaller one is selected.
        d->setDescriptor(KOVRANAM_PARA_WBRECT_X, 0, largest.width - 1, largest.width * 3 / 8);
        d->setDescriptor(KOVRANAM_PARA_WBRECT_Y, 0, largest.height - 1, largest.height * 3 / 8);
        d->setDescriptor(KOVRANAM_PARA_WBRECT_W, 1, largest.width, largest.width / 4);
        d->setDescriptor(KOVRANAM_PARA_WBRECT_H, 1, largest.height, largest.height / 4);
    }
    if (!d->m_altFlips) {
        d->setDescriptor(KOVRANAM_PARA_VFLIP, 0, 1, 0);
        d->setDescriptor(KOVRANAM_PARA_HFLIP, 0, 1, 0);
    }
    return d;
}

bool SimDevice::supports(unsigned id) const
{
    if (id < KOVRANAM_MAX_PARA)
        return m_record.para[id].unsupported == 0;
    // Ids from KOVRANAM_MAX_PARA up have no descriptor, so they are listed here; an unknown id is
    // refused before it can index m_values.
    switch (id) {
    case KOVRANAM_PARA_MONO:
        return true;
    case KOVRANAM_PARA_VFLIP_ALT:
    case KOVRANAM_PARA_HFLIP_ALT:
        return m_altFlips;
    default:
        return false;
    }
}

int SimDevice::get(unsigned id, int* value) const
{
    if (!supports(id))
        return -1;
    if (value)
        *value = m_values[id];
    return 0;
}

// Refuses a value outside the range instead of clamping it, and leaves the old one in place.
// changed is cleared before the checks, so it is false after a refusal too.
int SimDevice::put(unsigned id, int value, bool* changed)
{
    if (changed)
        *changed = false;
    if (!supports(id))
        return -1;
    int lo = 0, hi = 1;
    if (id < KOVRANAM_MAX_PARA) {
        lo = m_record.para[id].minimum;
        hi = m_record.para[id].maximum;
    }
    if (value < lo || value > hi)
        return -2;
    if (changed)
        *changed = m_values[id] != value;
    m_values[id] = value;
    return 0;
}

// For ids with a descriptor the clamp comes before the comparison, so a loop pushing against a
// limit reports no further change: a gain of 600 is stored as 500, and asking for 600 again
// returns false.
bool SimDevice::adjust(unsigned id, int value)
{
    if (!supports(id))
        return false;
    if (id < KOVRANAM_MAX_PARA)
        value = std::clamp(value, m_record.para[id].minimum, m_record.para[id].maximum);
    if (m_values[id] == value)
        return false;
    m_values[id] = value;
    return true;
}

const SimDevice::Resolution& SimDevice::currentResolution() const
{
    // The clamp needs a list with at least one entry, which create provides; with an empty one the
    // upper bound would be -1.
    const int i = std::clamp(m_values[KOVRANAM_PARA_RESOLUTION], 0, int(m_resolutions.size()) - 1);
    return m_resolutions[size_t(i)];
}

void SimDevice::runWhiteBalance(std::vector<unsigned>* changedIds)
{
    // The simulated light is daylight: the balance is the neutral setting.
    const unsigned ids[] = { KOVRANAM_PARA_WBTEMP, KOVRANAM_PARA_WBTINT, KOVRANAM_PARA_WBGAIN_R,
                             KOVRANAM_PARA_WBGAIN_G, KOVRANAM_PARA_WBGAIN_B };
    // Only the ids below KOVRANAM_MAX_PARA have a descriptor, and so a
    // default; any other keeps its value.
    auto defaultOf = [this](unsigned id) {
        return id < KOVRANAM_MAX_PARA ? m_record.para[id].defValue : value(id);
    };
    for (unsigned id : ids) {
        // The order matters: adjust runs before changedIds is looked at, so the values are reset
        // even when no list is passed. A mono camera supports none of these ids and stays as it
        // is.
        if (supports(id) && adjust(id, defaultOf(id)) && changedIds)
            changedIds->push_back(id);
    }
}

} // namespace kovranam
