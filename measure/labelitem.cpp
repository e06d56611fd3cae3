#include "measure/labelitem.h"

#include "app/base/texttable.h"

const int LabelItem::kItemOrder[9] = { 0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1 };

namespace {

QString labelEntryText(int bit)
{
    switch (bit) {
    case 0x100: return textById("ids_sheet5") + QStringLiteral(" & ") + textById("ids_width");
    case 0x80: return textById("ids_sheet3");
    case 0x40: return textById("ids_sheet9");
    case 0x20: return textById("ids_angle");
    case 0x10: return textById("ids_position");
    case 0x8: return textById("ids_sheet5");
    case 0x4: return textById("ids_labelaxis");
    case 0x2: return textById("ids_sheet4");
    default: return textById("ids_perimeter");
    }
}

} // namespace

LabelItem::LabelItem(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    // Its entries change with the shape: its size hint follows them, so the
    // cell that holds it can be made wide enough for the longest.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addItem(QStringLiteral("None"));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LabelItem::onCurrentIndexChanged);
}

void LabelItem::setSupportedItems(int bits)
{
    if (bits == 0 || bits == m_supported)
        return;
    while (count() > 1)
        removeItem(count() - 1);
    addItem(QStringLiteral("All support"));
    m_supported = bits;
    for (int bit : kItemOrder) {
        if (bits & bit)
            addItem(labelEntryText(bit));
    }
}

void LabelItem::setShownItems(int bits)
{
    if (bits == m_shown)
        return;
    m_shown = bits;
    int entry = 0;
    if (bits == 0) {
        entry = 0;
    } else if (bits == m_supported) {
        entry = 1;
    } else {
        int before = 0;
        entry = -1;
        for (int bit : kItemOrder) {
            if (!(m_supported & bit))
                continue;
            if (bits & bit) {
                entry = 2 + before;
                break;
            }
            ++before;
        }
        // No supported item among bits: show none rather than point past the list.
        if (entry < 0)
            entry = 0;
    }
    if (entry == currentIndex())
        onCurrentIndexChanged(entry);
    else
        setCurrentIndex(entry);
}

void LabelItem::onCurrentIndexChanged(int index)
{
    if (index <= 0) {
        m_shown = 0;
    } else if (index == 1) {
        m_shown = m_supported;
    } else {
        int n = index - 2;
        for (int bit : kItemOrder) {
            if (!(m_supported & bit))
                continue;
            if (n-- == 0) {
                m_shown = bit;
                break;
            }
        }
    }
    emit labelStatesDidChange();
}

#include "moc_labelitem.cpp"
