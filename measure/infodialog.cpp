/*
 * Shows one shape record and collects the edits into a copy of it. The constructor builds the
 * widgets once, setShapeInfo fills them and hides value rows that do not apply, and onAccepted
 * reads the editable ones back. The row number links the captions, the value cells and the arrays
 * in setShapeInfo, so a new row must be added to all of them in the same place.
 */
#include "measure/infodialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/measurenames.h"
#include "base/shapenames.h"
#include "base/texttable.h"
#include "measure/infotable.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"
#include "measure/pencoloritem.h"
#include "measure/penstyleitem.h"
#include "measure/penwidthitem.h"

namespace {

// Starting width of the value column, and the base from which fitValueColumn measures growth.
constexpr int kValueColumnWidth = 140;

// (0, 0) stands for "no point": such a row is hidden when filled and skipped when read back.
bool nullPoint(const QPointF& p)
{
    return p.x() == 0 && p.y() == 0;
}

} // namespace

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(textById("ids_property"));
    setDialogWindowFlags(this);

    auto* basic = new QGroupBox(textById("ids_basic"), this);
    auto* basicGrid = new QGridLayout(basic);
    m_typeLabel = new QLabel(QStringLiteral("type"), basic);
    m_nameEdit = new QLineEdit(basic);
    m_visibleBox = new QCheckBox(textById("ids_layer0"), basic);
    m_lockBox = new QCheckBox(textById("ids_lock"), basic);
    basicGrid->addWidget(new QLabel(textById("ids_type"), basic), 0, 0);
    basicGrid->addWidget(m_typeLabel, 0, 1);
    basicGrid->addWidget(new QLabel(textById("ids_name"), basic), 1, 0);
    basicGrid->addWidget(m_nameEdit, 1, 1);
    basicGrid->addWidget(m_visibleBox, 2, 0);
    basicGrid->addWidget(m_lockBox, 2, 1);
    connect(m_lockBox, &QCheckBox::toggled, this, &InfoDialog::onLockBoxToggled);

    auto* valuesBox = new QGroupBox(this);
    auto* valuesLayout = new QVBoxLayout(valuesBox);
    m_captions = measureValueNames(true);
    m_values = new InfoTable(m_captions, false, valuesBox);
    m_values->setColumnWidth(0, kValueColumnWidth);
    // The caption decides the kind of cell, and the table takes ownership of the widget.
    for (int r = 0; r < m_captions.size(); ++r)
        m_values->setCellWidget(r, 0, new KvMeasureItem(KvMeasureItem::kindOfCaption(m_captions[r])));
    // The row header gets what the table's width hint leaves beside the value column, but at least
    // 60: a hint of 300 gives 160.
    m_values->verticalHeader()->setFixedWidth(qMax(60, m_values->sizeHint().width() - kValueColumnWidth));
    valuesLayout->addWidget(m_values);

    auto* look = new QGroupBox(textById("ids_appearance"), this);
    auto* lookGrid = new QGridLayout(look);
    m_widthItem = new PenWidthItem(look);
    m_colorItem = new PenColorItem(look);
    m_styleItem = new PenStyleItem(look);
    lookGrid->addWidget(new QLabel(textById("ids_linewidth"), look), 0, 0);
    lookGrid->addWidget(m_widthItem, 0, 1);
    lookGrid->addWidget(new QLabel(textById("ids_linecolor"), look), 1, 0);
    lookGrid->addWidget(m_colorItem, 1, 1);
    lookGrid->addWidget(new QLabel(textById("ids_linestyle"), look), 2, 0);
    lookGrid->addWidget(m_styleItem, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps Enter in a field
    // from pressing Cancel.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &InfoDialog::onAccepted);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(valuesBox);
    layout->addWidget(look);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

// Gives null when the row holds no widget of this type, so callers check the result.
KvMeasureItem* InfoDialog::valueCell(int row) const
{
    return qobject_cast<KvMeasureItem*>(m_values->cellWidget(row, 0));
}

void InfoDialog::setShapeInfo(const ShapeInfo& info)
{
    // The whole record is kept, so fields without a widget come back unchanged from shapeInfo().
    m_record = info;
    m_typeLabel->setText(shapeGroupName(info.type));
    m_nameEdit->setText(info.name);
    m_visibleBox->setChecked(info.visible);
    m_lockBox->setChecked(info.locked);
    // Called directly because setChecked emits toggled only when the box really changes.
    onLockBoxToggled(info.locked);
    m_widthItem->setValue(info.penWidth);
    m_colorItem->setColor(info.penColor);
    m_styleItem->setCurrentIndex(info.penStyle);
    // With no current row, the first click on a row selects it instead of starting an edit
    // (InfoTable::onSingleClicked).
    m_values->setCurrentCell(-1, -1);

    // These arrays follow the Row order and are indexed by the distance from the first row of
    // their group: RowArea is 7, less RowDiameter 5 gives index 2, the area in both values and
    // which.
    const QPointF points[3] = { info.center, info.start, info.end };
    const double values[7] = { info.diameter, info.perimeter, info.area, info.length,
                               info.angle,    info.distance,  info.width };
    const eInfoValue which[7] = { eInfoDiameter, eInfoPerimeter, eInfoArea, eInfoLength,
                                  eInfoAngle,    eInfoDistance,  eInfoWidth };
    for (int r = 0; r < m_captions.size(); ++r) {
        KvMeasureItem* cell = valueCell(r);
        if (!cell)
            continue;
        bool shown = true;
        if (r == RowLabel) {
            cell->setEditable(true);
            cell->setSupportedItems(info.labelSupported);
            cell->setLabelItems(info.labelShown);
        } else if (r == RowText) {
            // The test is for null, not empty: an empty text still gets a visible, editable row.
            shown = !info.text.isNull();
            cell->setEditable(shown);
            cell->setText(info.text);
        } else if (r <= RowEnd) {
            shown = !nullPoint(points[r - RowCenter]);
            cell->setEditable(shown);
            cell->setPoint(points[r - RowCenter]);
        } else if (r <= RowWidth) {
            // Measured values are for display, so their cells are not editable even when shown.
            shown = info.hasValue(which[r - RowDiameter]);
            cell->setEditable(false);
            cell->setValue(values[r - RowDiameter], shown);
        }
        m_values->setRowHidden(r, !shown);
    }
    // Runs last, since hidden rows do not count towards the width.
    fitValueColumn();
}

void InfoDialog::fitValueColumn()
{
    // The value column is as wide as its widest content (coordinates of a
    // large image, values in a small unit), never narrower than it starts.
    int need = kValueColumnWidth;
    for (int r = 0; r < m_captions.size(); ++r) {
        KvMeasureItem* cell = valueCell(r);
        if (cell && !m_values->isRowHidden(r))
            need = qMax(need, cell->contentWidth());
    }
    // The table grows by as much as the column does: with a hint of 300 and a need of 200 it
    // becomes 300 + 200 - 140 = 360 wide.
    const int table = m_values->sizeHint().width() + need - kValueColumnWidth;
    // The table only grows. When the dialog is filled again with narrower content, it keeps the
    // width it has.
    if (table <= m_values->minimumWidth() || need <= kValueColumnWidth)
        return;
    m_values->setMinimumWidth(table);
    m_values->setColumnWidth(0, need);
    // The dialog is of fixed size: it takes the size of its wider layout.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The layout is recalculated at once, so that sizeHint() below already counts the wider table.
    layout()->activate();
    setFixedSize(sizeHint());
}

// Locking disables the other inputs but not the lock box itself, so the user can unlock and go on
// editing in the same dialog.
void InfoDialog::onLockBoxToggled(bool on)
{
    m_visibleBox->setEnabled(!on);
    m_nameEdit->setEnabled(!on);
    m_values->setEnabled(!on);
    m_widthItem->setEnabled(!on);
    m_colorItem->setEnabled(!on);
    m_styleItem->setEnabled(!on);
}

void InfoDialog::onAccepted()
{
    // Starting from the record leaves the fields not read below equal to it, so the comparison at
    // the end sees only edits.
    ShapeInfo e = m_record;
    e.name = m_nameEdit->text();
    e.visible = m_visibleBox->isChecked();
    e.locked = m_lockBox->isChecked();
    e.penWidth = m_widthItem->value();
    e.penColor = m_colorItem->color();
    e.penStyle = m_styleItem->currentIndex();
    // The cells hold points in the displayed unit, so the image size is multiplied by the factor
    // before it limits them. With a width of 2000 and a factor of 0.5, an x of 1200 becomes 1000,
    // and an x of -5 becomes 0.
    const QSizeF bounds = KvShape::imageBounds();
    const double f = KvMeasureHost::unitFactor();
    for (int r = 0; r < m_captions.size() && r <= RowEnd; ++r) {
        KvMeasureItem* cell = valueCell(r);
        if (!cell)
            continue;
        if (r == RowLabel) {
            // An empty selection (0) keeps the recorded labels.
            if (cell->labelItems() != 0)
                e.labelShown = cell->labelItems();
        } else if (r == RowText) {
            // Both texts must be non-null, so a record whose text row was hidden does not gain a
            // text here.
            if (!cell->text().isNull() && !m_record.text.isNull())
                e.text = cell->text();
        } else {
            QPointF p = cell->point();
            // A cell without a point leaves the recorded point as it was.
            if (nullPoint(p))
                continue;
            // Without a known image only negative values are refused.
            p.setX(qMax(0.0, bounds.width() > 0 ? qMin(p.x(), bounds.width() * f) : p.x()));
            p.setY(qMax(0.0, bounds.height() > 0 ? qMin(p.y(), bounds.height() * f) : p.y()));
            (r == RowCenter ? e.center : r == RowStart ? e.start : e.end) = p;
        }
    }
    // The measured values are shown only; they are never read back.
    if (KvMeasureInfo::sameInfo(e, m_record)) {
        // OK without a change ends like Cancel, so the caller has nothing to apply.
        reject();
        return;
    }
    // Stored before accept(), so that shapeInfo() already gives the new record to whoever reacts
    // to the closing.
    m_record = e;
    accept();
}

#include "moc_infodialog.cpp"
