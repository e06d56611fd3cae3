#pragma once
// The lamp over the simulated sCMOS devices' specimen: a warm light whose
// colour a device's white balance has to take out. Colours in the mired
// scale (10^6 / kelvin) relative to daylight.

namespace kvvin {

class SimLamp
{
public:
    // The lamp's colour temperature, kelvin.
    static constexpr double kKelvin = 3800.0;
    // Red, green and blue of the lamp against white light (green 1).
    static const double* cast();
    // The gains with which a white balance that takes the light to be of
    // `kelvin` corrects it; at the lamp's own temperature they cancel cast().
    static void compensation(double kelvin, double gains[3]);
};

} // namespace kvvin
