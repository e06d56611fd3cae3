/*
 * Combo box that chooses the measurement items to show, held as bit masks. The supported mask
 * decides the entries, and setShownItems turns a shown mask into one of them. A user's choice and
 * a changed mask both end in onCurrentIndexChanged, which turns the entry back into m_shown and
 * emits the signal. Both conversions count supported bits along kItemOrder, so they must keep the
 * same order as the list.
 */
#include "measure/labelitem.h"

#include "base/texttable.h"
#include "measure/measuretypes.h"

const int LabelItem::kItemOrder[9] = { eLabelLengthWidth, eLabelDiameter, eLabelDistance, eLabelAngle, eLabelPosition,
                                       eLabelLength,      eLabelAxes,     eLabelArea,     eLabelPerimeter };

namespace {

QString labelEntryText(int bit)
{
    switch (bit) {
    case eLabelLengthWidth: return textById("ids_sheet5") + QStringLiteral(" & ") + textById("ids_width");
    case eLabelDiameter: return textById("ids_sheet3");
    case eLabelDistance: return textById("ids_sheet9");
    case eLabelAngle: return textById("ids_angle");
    case eLabelPosition: return textById("ids_position");
    case eLabelLength: return textById("ids_sheet5");
    case eLabelAxes: return textById("ids_labelaxis");
    case eLabelArea: return textById("ids_sheet4");
    default: return textById("ids_perimeter"); // eLabelPerimeter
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
    // An empty mask is ignored, so the previous entries stay.
    if (bits == 0 || bits == m_supported)
        return;
    // Removing the selected entry moves the selection and so runs onCurrentIndexChanged, still
    // with the old m_supported. The shown items can change here, so set them after the supported
    // ones.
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
    int entry = EntryNone;
    if (bits == 0) {
        entry = EntryNone;
    } else if (bits == m_supported) {
        entry = EntryAll;
    } else {
        // With length-width, angle and area supported, angle has one supported item before it and
        // gets EntryFirstItem + 1. If several bits are set, the first in kItemOrder wins and
        // m_shown is narrowed to it.
        int before = 0;
        entry = -1;
        for (int bit : kItemOrder) {
            if (!(m_supported & bit))
                continue;
            if (bits & bit) {
                entry = EntryFirstItem + before;
                break;
            }
            ++before;
        }
        // No supported item among bits: show none rather than point past the list.
        if (entry < 0)
            entry = EntryNone;
    }
    // Setting an index that is already current emits nothing, so the slot is called directly to
    // update m_shown and send the signal.
    if (entry == currentIndex())
        onCurrentIndexChanged(entry);
    else
        setCurrentIndex(entry);
}

void LabelItem::onCurrentIndexChanged(int index)
{
    // Also covers -1, the index of a combo box without a selection.
    if (index <= EntryNone) {
        m_shown = 0;
    } else if (index == EntryAll) {
        m_shown = m_supported;
    } else {
        // Reverses the count in setShownItems: in the example there n is 1, length-width uses it
        // up, and angle is reached at 0.
        int n = index - EntryFirstItem;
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
