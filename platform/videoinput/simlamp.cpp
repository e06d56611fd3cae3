/*
 * Turns a colour temperature into a red factor and its inverse for blue around a fixed green of 1,
 * which serves both as the lamp's cast and as the gains that undo it.
 */
#include "simlamp.h"

#include <cmath>

namespace kvvin {

namespace {
constexpr double kDaylight = 5500.0;
constexpr double kPerMired = 0.003; // log red (and minus log blue) per mired

double redOf(double kelvin)
{
    // The floor of 1000 K also keeps zero and negative input out of the division.
    const double k = kelvin > 1000.0 ? kelvin : 1000.0;
    return std::exp(kPerMired * (1e6 / k - 1e6 / kDaylight));
}
} // namespace

const double* SimLamp::cast()
{
    static const double c[3] = {redOf(kKelvin), 1.0, 1.0 / redOf(kKelvin)};
    return c;
}

void SimLamp::compensation(double kelvin, double gains[3])
{
    const double r = redOf(kelvin);
    gains[0] = 1.0 / r;
    gains[1] = 1.0;
    gains[2] = r;
}

} // namespace kvvin
