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
        row += 2;
    }
}

void KvGainSliders::setGain(int channel, int v, int min, int max)
{
    QSlider* s = slider[channel];
    if (min != 0 || max != 0) {
        // A new range is taken through one that holds both the old position
        // and the gain, so that the slider moves straight to the gain: its
        // old position clamped into the new range on the way would reach
        // the camera as a gain of its own, set by hand.
        const int top = qMax(min, max);
        const int target = qBound(min, v, top);
        if (s->value() != target) {
            s->setRange(qMin(min, s->minimum()), qMax(top, s->maximum()));
            s->setValue(target);
        }
    }
    KvSliderRow::setValue(s, v, min, max);
}

int KvGainSliders::gain(int channel) const
{
    return slider[channel]->sliderPosition();
}

void KvGainSliders::showGain(int channel, int v)
{
    value[channel]->setText(QString::number(v));
}
