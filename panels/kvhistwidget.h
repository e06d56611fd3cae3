#pragma once

#include <QWidget>

#include <cstdint>

// The histogram plot with the low and high level handles of the shown
// channel. Channels: 0 red, 1 green, 2 blue, 3 RGB (the three together),
// 4 grey. Level pairs and histogram bins are kept in the order red, green,
// blue, grey.
class KvHistWidget : public QWidget
{
    Q_OBJECT

public:
    enum Channel : uint8_t { Red = 0, Green = 1, Blue = 2, Rgb = 3, Grey = 4 };
    static constexpr int kBins = 256;

    explicit KvHistWidget(QWidget* parent = nullptr);

    // 4 x 256 values in the order red, green, blue, grey; the three colour
    // histograms share one scale, the grey one has its own.
    void setHistogram(const float* data);
    // Switching to RGB merges the three colour pairs and reports them.
    void setChannel(uint8_t channel);
    // Levels read back from the camera: shown, never sent back.
    void setLevels(const ushort* low, const ushort* high);

    uint8_t channel() const { return m_channel; }
    ushort low(int pair) const { return m_low[pair]; }
    ushort high(int pair) const { return m_high[pair]; }
    float bin(int channel, int index) const { return m_bins[channel * kBins + index]; }
    // The pair the shown channel edits (the blue pair for RGB).
    int editedPair() const;

signals:
    void levelChanged(ushort* low, ushort* high);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool lowHit(int x) const;
    bool highHit(int x) const;
    void emitLevels();

    bool m_dragLow = false;
    bool m_dragHigh = false;
    uint8_t m_channel = Red;
    ushort m_low[4] = { 0, 0, 0, 0 };
    ushort m_high[4] = { 255, 255, 255, 255 };
    float m_bins[4 * kBins] = {};
};
