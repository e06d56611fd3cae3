/*
 * Creates the three gain rows, places them in a panel's grid and reads or sets them by channel
 * index. Create must run before the other methods, which use the widgets without a check and do
 * not test the channel, so it must be 0 to 2.
 */
#include "panels/kvgainsliders.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QtGlobal>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

void KvGainSliders::create()
{
    static const char* const captions[3] = { "ids_red", "ids_green", "ids_blue" };
    static const int initial[3] = { -101, -112, -95 };
    for (int c = 0; c < 3; ++c) {
        caption[c] = new QLabel(textById(captions[c]));
        slider[c] = KvSliderRow::makeSlider(-127, 127, initial[c]);
        value[c] = new QLabel(QString::number(initial[c]));
    }
}

void KvGainSliders::layout(QGridLayout* grid, int firstRow, unsigned mask)
{
    int row = firstRow;
    for (int c = 0; c < 3; ++c) {
        if (!(mask & (1u << c)))
            continue;
        KvSliderRow::addRow(grid, row, caption[c], value[c], slider[c]);
        // Rows advance only for channels shown, so no gap is left: mask 0x5 from row 2 puts red at
        // 2 and blue at 4.
        row += 2;
    }
}

void KvGainSliders::setGain(int channel, int v, int min, int max)
{
    KvSliderRow::setValue(slider[channel], v, min, max);
}

int KvGainSliders::gain(int channel) const
{
    return slider[channel]->sliderPosition();
}

void KvGainSliders::showGain(int channel, int v)
{
    value[channel]->setText(QString::number(v));
}
