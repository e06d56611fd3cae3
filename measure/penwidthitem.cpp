/*
 * Limits a spin box to widths 0 to 8 and relays changes without their value.
 */
#include "measure/penwidthitem.h"

PenWidthItem::PenWidthItem(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(0, 8);
    setValue(0);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { emit penWidthDidChange(); });
}

#include "moc_penwidthitem.cpp"
