#include "measure/kvmeasureinfo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>

#include "app/base/measurenames.h"
#include "measure/infotable.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"
#include "app/base/shapenames.h"

namespace {

bool nullPoint(const QPointF& p)
{
    return p.x() == 0 && p.y() == 0;
}

} // namespace

KvMeasureInfo::KvMeasureInfo(QWidget* parent)
    : QWidget(parent)
{
    m_columns = measureListColumns(true);
    m_table = new InfoTable(m_columns, true, this);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_table);
    connect(m_table, &InfoTable::tableCellSingleClicked, this, &KvMeasureInfo::onCellSingleClicked);
    connect(m_table, &InfoTable::tableCellDoubleClicked, this, &KvMeasureInfo::onCellDoubleClicked);
}

KvMeasureItem* KvMeasureInfo::cell(int row, int column) const
{
    return qobject_cast<KvMeasureItem*>(m_table->cellWidget(row, column));
}

void KvMeasureInfo::addCells(int row)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        auto* item = new KvMeasureItem(propertyColumnIndex(m_columns[c]));
        m_table->setColumnWidth(c, qMax(m_table->columnWidth(c), item->minimumWidth()));
        m_table->setCellWidget(row, c, item);
    }
}

void KvMeasureInfo::insertRow(const ShapeInfo& info)
{
    const int index = info.row >= 0 && info.row < m_infos.size() ? info.row : m_infos.size();
    m_infos.insert(index, info);
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    m_table->insertRow(index);
    addCells(index);
    fillRow(index, info);
    // Only the new row needs its height.
    m_table->resizeRowToContents(index);
    ++m_layoutPasses;
    m_table->scrollToBottom();
}

void KvMeasureInfo::beginBatch()
{
    ++m_batch;
}

void KvMeasureInfo::endBatch()
{
    if (m_batch == 0 || --m_batch > 0)
        return;
    if (!m_batchChanged)
        return;
    m_batchChanged = false;
    rebuildTable();
}

void KvMeasureInfo::rebuildTable()
{
    m_table->setUpdatesEnabled(false);
    m_table->setRowCount(0);
    m_table->setRowCount(m_infos.size());
    for (int r = 0; r < m_infos.size(); ++r) {
        addCells(r);
        fillRow(r, m_infos.at(r));
    }
    m_table->resizeRowsToContents();
    ++m_layoutPasses;
    m_table->setUpdatesEnabled(true);
    m_table->scrollToBottom();
    if (!m_selection.isEmpty()) {
        const int column = m_table->currentColumn() < 0 ? 0 : m_table->currentColumn();
        m_table->setCurrentCell(m_selection.last(), column);
    }
    refreshHighlight(false);
}

void KvMeasureInfo::updateRow(const ShapeInfo& info)
{
    if (info.row < 0 || info.row >= m_infos.size())
        return;
    m_infos[info.row] = info;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    fillRow(info.row, info);
}

void KvMeasureInfo::removeRow(const int& row)
{
    // Inside a batch only the records change; endBatch builds the table.
    const bool batched = m_batch > 0;
    if (batched)
        m_batchChanged = true;
    if (row == -1) {
        if (!batched)
            m_table->setRowCount(0);
        m_infos.clear();
        m_selection.clear();
        m_anchor = -1;
        return;
    }
    if (row < 0 || row >= m_infos.size())
        return;
    m_infos.removeAt(row);
    if (!batched)
        m_table->removeRow(row);
    // Rows below the removed one move up by one.
    QList<int> kept;
    for (int r : m_selection) {
        if (r < row)
            kept << r;
        else if (r > row)
            kept << r - 1;
    }
    m_selection = kept;
    if (m_anchor >= m_infos.size())
        m_anchor = -1;
}

ShapeInfo KvMeasureInfo::rowInfo(int row) const
{
    if (row < 0 || row >= m_infos.size()) {
        ShapeInfo empty;
        empty.row = 0;
        empty.visible = false;
        empty.length = empty.angle = empty.diameter = empty.perimeter = empty.area = empty.distance =
            empty.width = 0;
        empty.noValues = 0;
        return empty;
    }
    return m_infos.at(row);
}

void KvMeasureInfo::fillRow(int row, const ShapeInfo& info)
{
    const int n = m_columns.size();
    for (int c = 0; c < n; ++c) {
        if (KvMeasureItem* item = cell(row, c))
            disconnect(item, &KvMeasureItem::contentChanged, this, &KvMeasureInfo::onContentChanged);
    }
    auto at = [&](int c) { return cell(row, c); };
    auto value = [&](int c, double v, eInfoValue which) {
        if (KvMeasureItem* item = at(c)) {
            item->setEditable(false);
            item->setValue(v, info.hasValue(which));
        }
    };
    if (KvMeasureItem* i = at(0)) { i->setEditable(true); i->setFlag(info.visible); }
    if (KvMeasureItem* i = at(1)) { i->setEditable(true); i->setFlag(info.locked); }
    if (KvMeasureItem* i = at(2)) { i->setEditable(false); i->setText(shapeGroupName(info.type)); }
    if (KvMeasureItem* i = at(3)) { i->setEditable(true); i->setText(info.name); }
    if (KvMeasureItem* i = at(4)) {
        i->setEditable(true);
        i->setSupportedItems(info.labelSupported);
        i->setLabelItems(info.labelShown);
    }
    if (KvMeasureItem* i = at(5)) { i->setEditable(!info.text.isNull()); i->setText(info.text); }
    const QPointF points[3] = { info.center, info.start, info.end };
    for (int k = 0; k < 3; ++k) {
        if (KvMeasureItem* i = at(6 + k)) {
            i->setEditable(!nullPoint(points[k]));
            i->setPoint(points[k]);
        }
    }
    value(9, info.diameter, eInfoDiameter);
    value(10, info.perimeter, eInfoPerimeter);
    value(11, info.area, eInfoArea);
    value(12, info.length, eInfoLength);
    value(13, info.angle, eInfoAngle);
    value(14, info.distance, eInfoDistance);
    value(15, info.width, eInfoWidth);
    if (KvMeasureItem* i = at(16)) { i->setEditable(true); i->setPenWidth(info.penWidth); }
    if (KvMeasureItem* i = at(17)) { i->setEditable(true); i->setPenColor(info.penColor); }
    if (KvMeasureItem* i = at(18)) { i->setEditable(true); i->setPenStyle(info.penStyle); }
    for (int c = 0; c < n; ++c) {
        if (KvMeasureItem* item = cell(row, c)) {
            item->setLocked(info.locked);
            connect(item, &KvMeasureItem::contentChanged, this, &KvMeasureInfo::onContentChanged);
        }
    }
    // Coordinates and values of any size stay whole: the name, the text,
    // the points and the measured values widen their column as needed.
    for (int c = 3; c < n && c <= 15; ++c) {
        if (c != 4)
            fitColumn(row, c);
    }
}

void KvMeasureInfo::fitColumn(int row, int column)
{
    if (KvMeasureItem* item = cell(row, column)) {
        const int need = item->contentWidth();
        if (need > m_table->columnWidth(column))
            m_table->setColumnWidth(column, need);
    }
}

bool KvMeasureInfo::sameInfo(const ShapeInfo& a, const ShapeInfo& b)
{
    auto near = [](double x, double y) { return qAbs(x - y) <= 1e-6; };
    auto nearPt = [](const QPointF& p, const QPointF& q) {
        return qFuzzyCompare(p.x() + 1.0, q.x() + 1.0) && qFuzzyCompare(p.y() + 1.0, q.y() + 1.0);
    };
    return a.row == b.row && a.type == b.type && a.name == b.name && a.visible == b.visible
        && a.locked == b.locked && a.penWidth == b.penWidth && a.penStyle == b.penStyle
        && a.penColor == b.penColor && a.labelSupported == b.labelSupported && a.labelShown == b.labelShown
        && a.text == b.text && a.text.isNull() == b.text.isNull() && nearPt(a.center, b.center)
        && nearPt(a.start, b.start) && nearPt(a.end, b.end) && near(a.length, b.length)
        && near(a.angle, b.angle) && near(a.diameter, b.diameter) && near(a.perimeter, b.perimeter)
        && near(a.area, b.area) && near(a.distance, b.distance) && near(a.width, b.width)
        && a.noValues == b.noValues;
}

void KvMeasureInfo::onContentChanged()
{
    auto* item = qobject_cast<KvMeasureItem*>(sender());
    if (!item)
        return;
    m_table->setFocus();
    const QModelIndex index = m_table->indexAt(item->geometry().center());
    if (!index.isValid())
        return;
    m_table->setCurrentIndex(index);
    const int r = index.row();
    const int c = index.column();
    if (r < 0 || r >= m_infos.size())
        return;
    ShapeInfo e = m_infos.at(r);
    e.row = r;
    switch (c) {
    case 0: e.visible = item->flag(); break;
    case 1: e.locked = item->flag(); break;
    case 3: e.name = item->text(); break;
    case 4: e.labelShown = item->labelItems(); break;
    case 5: e.text = item->text(); break;
    case 6:
    case 7:
    case 8: {
        QPointF p = item->point();
        if (nullPoint(p))
            break;
        // Keep the point on the image, in the unit the row shows.
        const QSizeF bounds = KvShape::imageBounds();
        const double f = KvMeasureHost::unitFactor();
        // Without a known image only negative values are refused.
        p.setX(qMax(0.0, bounds.width() > 0 ? qMin(p.x(), bounds.width() * f) : p.x()));
        p.setY(qMax(0.0, bounds.height() > 0 ? qMin(p.y(), bounds.height() * f) : p.y()));
        (c == 6 ? e.center : c == 7 ? e.start : e.end) = p;
        break;
    }
    case 16: e.penWidth = item->penWidth(); break;
    case 17: e.penColor = item->penColor(); break;
    case 18: e.penStyle = item->penStyle(); break;
    default: return;
    }
    if (sameInfo(e, m_infos.at(r))) {
        // A clamped point shows its stored value again.
        if (c >= 6 && c <= 8)
            fillRow(r, m_infos.at(r));
        return;
    }
    m_infos[r] = e;
    if (c >= 6 && c <= 8)
        fillRow(r, e);
    emit postTableMsg(eMMsgRefresh, r);
}

void KvMeasureInfo::setColumnsVisible(const QList<bool>& states)
{
    if (states.size() != m_table->columnCount())
        return;
    for (int i = 0; i < states.size(); ++i)
        m_table->setColumnHidden(i, !states[i]);
}

#include "moc_kvmeasureinfo.cpp"
