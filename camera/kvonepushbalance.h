#pragma once

#include <QRect>
#include <QtGlobal>

// A one-push white balance made by the program from the picture, for
// cameras whose device offers white-balance gains but balances only
// automatically. The background of a frame is measured as a grey world:
// the mean red, green and blue over the white-balance region where the
// camera has one, else over the brightest quarter of the picture (a lit
// background under the specimen). From that, the gains that neutralise it
// are worked out; the camera writes them and measures again on a frame
// taken with them, until the background is neutral within kTolerance or
// kMaxSteps gains were written.
//
// Red and blue follow green: green keeps its value unless red or blue would
// pass its maximum, in which case all three are lowered together. Where
// green is not a gain of the device, red and blue move alone. The picture's
// response to a gain is taken first to be that of video encoded for display
// (output ~ gain^(1/2.2)) and is then estimated from the steps made.
//
// No widget and no device: plain data in, gains out.
class KvOnePushBalance
{
public:
    enum Channel : int
    {
        Red = 0,
        Green = 1,
        Blue = 2,
    };
    static constexpr int kMaxSteps = 3;
    static constexpr double kTolerance = 0.02;

    // One gain of the device: the value in force, its range, and whether
    // the device has it.
    struct Gain
    {
        int value = 0;
        int min = 0;
        int max = 0;
        bool used = false;
    };

    // Mean red, green and blue of a background; valid when pixels were measured.
    struct Means
    {
        double rgb[3] = {0, 0, 0};
        bool valid = false;
        // Red or blue against green; 0 without green.
        double ratio(int channel) const { return rgb[Green] > 0 ? rgb[channel] / rgb[Green] : 0; }
    };

    // The background of a top-down R,G,B frame whose rows are stride bytes
    // apart: the mean over region (frame pixels, clipped to the frame), or,
    // for an empty region, over the brightest quarter of the picture.
    static Means measure(const uchar* rgb, int width, int height, int stride, const QRect& region = QRect());

    // Starts a balance from the gains in force (red, green, blue).
    void begin(const Gain gains[3]);
    // The background measured on a frame taken with gain() in force. True
    // when new gains are to be written (gain() holds them); false when the
    // balance has ended (neutral, out of steps, or nothing left to move).
    bool measured(const Means& background);
    // Counts the gains in gain() as written; the balance ends after the last step.
    void written();
    void cancel() { m_running = false; }

    bool isRunning() const { return m_running; }
    int steps() const { return m_steps; }
    const Gain& gain(int channel) const { return m_gain[channel]; }
    // The background measures neutral within the tolerance.
    static bool isNeutral(const Means& background, const Gain gains[3]);

private:
    Gain m_gain[3];
    // Per red and blue: the response exponent in use, and the last
    // measurement with the gain ratio (to green) it was taken at.
    double m_response[3] = {0, 0, 0};
    double m_lastRatio[3] = {0, 0, 0};
    double m_lastGainRatio[3] = {0, 0, 0};
    bool m_haveLast = false;
    bool m_running = false;
    int m_steps = 0;
};
