#pragma once

#include <QtGlobal>

#include <vector>

// Dark-field correction of raw frames (bottom-up rows, B,G,R, rows padded to
// 4 bytes). A capture sums a number of dark frames; their average becomes
// the dark frame, whose unusually bright interior pixels are the hot pixels.
// While enabled, every live frame has the dark frame subtracted and each hot
// pixel replaced by the mean of its four neighbours. GUI thread only.
class KvDfc
{
public:
    // (context, step or width, total or height, dark frame or null).
    typedef void (*Callback)(void* context, int a, int b, const uchar* darkFrame);

    // What a start request did.
    enum StartResult
    {
        Started,  // a capture of the frames asked runs now
        Finished, // a running capture was finished early with what it had
        Refused,  // nothing runs: no size or frame count, or no memory
    };

    KvDfc() = default;
    virtual ~KvDfc() = default;

    StartResult startCapture(int width, int height, int frames, Callback callback, void* context);
    // True when no capture runs (the caller then corrects the frame); false
    // when the frame was added to the capture.
    bool addFrame(const uchar* rawFrame);
    // Averages what was added and reports the dark frame.
    void finish();
    // Subtracts the dark frame when one exists and correction is enabled.
    // The frame must have the corrector's size.
    void correct(uchar* rawFrame) const;
    // Takes a width x height x 3 dark frame (unpadded rows) and lists its
    // hot pixels in place of the previous ones.
    void setDarkFrame(std::vector<uchar> frame);

    bool hasDarkFrame() const { return !m_dark.empty(); }
    bool isCapturing() const { return !m_sums.empty(); }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<int>& hotPixels() const { return m_hot; }
    const std::vector<uchar>& darkFrame() const { return m_dark; }

    // The hot pixels of a dark frame as (column, row) pairs.
    static std::vector<int> findHotPixels(const uchar* dark, int width, int height);

private:
    int m_target = 0;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_enabled = false;
    int m_added = 0;
    std::vector<quint16> m_sums;
    std::vector<uchar> m_dark;
    Callback m_callback = nullptr;
    std::vector<int> m_hot;
};
