#pragma once

class QGridLayout;
class QLabel;
class QSlider;

// The red, green and blue gain rows of the gain-based white-balance panels:
// each a caption, a value label and a slider of -127..127.
struct KvGainSliders
{
    enum Channel { Red = 0, Green = 1, Blue = 2 };

    QLabel* caption[3] = {};
    QLabel* value[3] = {};
    QSlider* slider[3] = {};

    // Creates the nine widgets at the initial gains (-101, -112, -95).
    void create();
    // Red, green and blue rows from the given grid row on (two rows each);
    // a channel whose bit is clear in mask is not laid out.
    void layout(QGridLayout* grid, int firstRow, unsigned mask = 0x7);
    // The panels' setter rule; a new range sends on the value alone.
    void setGain(int channel, int value, int min, int max);
    int gain(int channel) const;
    void showGain(int channel, int value);
};
