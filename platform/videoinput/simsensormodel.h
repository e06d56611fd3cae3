#pragma once
// What the registers of a simulated sensor with extension units mean to
// the sensor itself: the exposure its timing setting (models A, B, C, D,
// G, H, J) or its line count register (E, F) holds, its analogue gain, and
// the line count its own automatic exposure writes back, in the model's
// own layout. Models are named by their letter 'A'..'J'.

#include <cstdint>
#include <map>
#include <vector>

namespace kvvin {

class SimSensorModel
{
public:
    using Registers = std::map<unsigned, uint16_t>;

    explicit SimSensorModel(char model) : m_model(model) {}

    // Exposure time in microseconds; registers that hold fewer lines than
    // one (the power-on zeros) expose for one line.
    double exposureMicros(const std::vector<uint8_t>& timing, const Registers& regs) const;
    // The line count nearest to `micros` (at least one line), written as
    // the sensor's automatic exposure does; the frame grows past its normal
    // length only for lines that do not fit in it.
    void setExposureMicros(double micros, std::vector<uint8_t>* timing, Registers* regs) const;
    // Analogue gain as a factor (1 = unity).
    double gain(const Registers& regs) const;

private:
    double linePeriod(const Registers& regs) const; // microseconds a line
    long long lines(const std::vector<uint8_t>& timing, const Registers& regs) const;

    char m_model;
};

} // namespace kvvin
