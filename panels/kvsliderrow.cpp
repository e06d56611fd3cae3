#include "panels/kvsliderrow.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace KvSliderRow {

QSlider* makeSlider()
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setMaximumHeight(16);
    return slider;
}

QSlider* makeSlider(int min, int max, int position)
{
    QSlider* slider = makeSlider();
    slider->setRange(min, max);
    slider->setValue(position);
    return slider;
}

void onStep(QSlider* slider, QObject* context, const std::function<void()>& apply)
{
    QObject::connect(slider, &QAbstractSlider::actionTriggered, context, [context, apply](int action) {
        if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove)
            return;
        // The action is reported before the slider takes the new value.
        QMetaObject::invokeMethod(context, apply, Qt::QueuedConnection);
    });
}

void setValue(QSlider* slider, int value, int min, int max)
{
    if (min != 0 || max != 0) {
        // A new range is taken through one that holds both the old position
        // and the value, so that the slider moves straight to the value: its
        // old position clamped into the new range on the way would reach the
        // camera as a value of its own.
        const int top = qMax(min, max);
        const int target = qBound(min, value, top);
        if (slider->value() != target) {
            slider->setRange(qMin(min, slider->minimum()), qMax(top, slider->maximum()));
            slider->setValue(target);
        }
        slider->setRange(min, max);
    }
    slider->setValue(value);
}

void addRow(QGridLayout* grid, int row, QLabel* caption, QLabel* value, QSlider* slider)
{
    grid->addWidget(caption, row, 0, Qt::AlignLeft);
    if (value)
        grid->addWidget(value, row, 7, Qt::AlignRight);
    grid->addWidget(slider, row + 1, 0, 1, 8);
}

} // namespace KvSliderRow
