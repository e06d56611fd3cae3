#include "measure/kvmeasureinfo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "base/measurenames.h"
#include "measure/infotable.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"
#include "base/shapenames.h"

namespace {

bool nullPoint(const QPointF& p)
{
    return p.x() == 0 && p.y() == 0;
}

bool multiLine(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Rows kept built above and below those in view, so that scrolling by a
// few rows builds nothing.
constexpr int kSpareRows = 8;

// The columns whose content varies with the record (type through width):
// they widen to what a record shows.
constexpr int kFirstFitted = KvMeasureInfo::ColType;
constexpr int kLastFitted = KvMeasureInfo::ColWidth;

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
    connect(m_table, &InfoTable::viewChanged, this, &KvMeasureInfo::scheduleSync);

    // The probes sit beside the real cells (same parent, same font) and are
    // never shown. Every column starts as wide as an empty cell of its kind
    // needs, and every row is as high as the highest cell.
    ShapeInfo empty;
    empty.row = 0;
    empty.penColor = QColor(Qt::red);
    for (int c = 0; c < m_columns.size(); ++c) {
        auto* probe = new KvMeasureItem(KvMeasureItem::kindOfCaption(m_columns[c]), m_table->viewport());
        probe->hide();
        fillCell(probe, Column(c), empty);
        m_table->setColumnWidth(c, probe->contentWidth());
        m_rowHeight = qMax(m_rowHeight, probe->sizeHint().height());
        m_probes << probe;
    }
    m_rowHeight = qMax(m_rowHeight, m_table->verticalHeader()->minimumSectionSize());
    m_table->verticalHeader()->setDefaultSectionSize(m_rowHeight);
}

KvMeasureItem* KvMeasureInfo::builtCell(int row, int column) const
{
    return qobject_cast<KvMeasureItem*>(m_table->cellWidget(row, column));
}

KvMeasureItem* KvMeasureInfo::cell(int row, int column)
{
    // Inside a batch the table does not follow the records yet.
    if (m_batch > 0 || row < 0 || row >= m_table->rowCount() || column < 0 || column >= m_columns.size())
        return nullptr;
    buildRow(row);
    return builtCell(row, column);
}

void KvMeasureInfo::buildRow(int row)
{
    if (row < 0 || row >= m_infos.size() || row >= m_table->rowCount() || builtCell(row, 0))
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_table->setCellWidget(row, c, new KvMeasureItem(m_probes.at(c)->kind()));
    m_built << QPersistentModelIndex(m_table->model()->index(row, 0));
    fillRow(row, m_infos.at(row));
}

void KvMeasureInfo::dropRow(int row)
{
    // The cells go at once, not later: a burst of scroll steps (a flick of
    // the wheel) builds and drops many rows before the event loop could
    // delete them. A dropped row is neither current, nor under the pointer
    // (it is out of view), nor holds the focus, so no event is on its way
    // to its cells.
    for (int c = 0; c < m_columns.size(); ++c) {
        QWidget* item = m_table->cellWidget(row, c);
        m_table->removeCellWidget(row, c);
        delete item;
    }
}

bool KvMeasureInfo::rowInUse(int row) const
{
    // The current row takes the second click of an edit; a row holding the
    // focus is being typed in.
    if (row == m_table->currentRow())
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (int c = 0; c < m_columns.size(); ++c) {
        KvMeasureItem* item = builtCell(row, c);
        if (item && (item == focus || item->isAncestorOf(focus)))
            return true;
    }
    return false;
}

void KvMeasureInfo::scheduleSync()
{
    // Queued at normal priority: it runs before the table is painted, once
    // for a burst of scroll steps (a flick of the wheel arrives as many).
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncPending = false;
            syncBuiltRows();
        },
        Qt::QueuedConnection);
}

void KvMeasureInfo::syncBuiltRows()
{
    // A hidden table builds nothing; showing it syncs again.
    if (m_batch > 0 || !m_table->isVisible())
        return;
    const int n = m_table->rowCount();
    const int h = m_table->viewport()->height();
    int first = 0;
    int last = -1;
    if (n > 0 && h > 0) {
        first = qMax(0, m_table->rowAt(0));
        last = m_table->rowAt(h - 1);
        if (last < 0)
            last = n - 1; // the rows end inside the view
    }
    for (int i = m_built.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex at = m_built.at(i);
        if (!at.isValid()) {
            m_built.removeAt(i);
            continue;
        }
        const int r = at.row();
        if ((r >= first - kSpareRows && r <= last + kSpareRows) || rowInUse(r))
            continue;
        dropRow(r);
        m_built.removeAt(i);
    }
    for (int r = first; r <= last; ++r)
        buildRow(r);
}

int KvMeasureInfo::findCellRow(const KvMeasureItem* item, int* column) const
{
    for (const QPersistentModelIndex& at : m_built) {
        if (!at.isValid())
            continue;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (builtCell(at.row(), c) == item) {
                *column = c;
                return at.row();
            }
        }
    }
    return -1;
}

bool KvMeasureInfo::fitRecord(int row, const ShapeInfo& info)
{
    // Coordinates and values of any size stay whole, and so do the name,
    // the text and the entries of the label chooser: a column widens to
    // what the record needs (never narrows).
    for (int c = kFirstFitted; c <= kLastFitted && c < m_probes.size(); ++c) {
        KvMeasureItem* probe = m_probes.at(c);
        fillCell(probe, Column(c), info);
        const int need = probe->contentWidth();
        if (need > m_table->columnWidth(c))
            m_table->setColumnWidth(c, need);
    }
    // A name or text of several lines makes its row higher.
    int height = m_rowHeight;
    if (multiLine(info.name) || multiLine(info.text)) {
        for (int c : { ColName, ColText })
            height = qMax(height, m_probes.at(c)->sizeHint().height());
    }
    if (row < 0 || row >= m_table->rowCount() || m_table->rowHeight(row) == height)
        return false;
    m_table->setRowHeight(row, height);
    return true;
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
    fitRecord(index, info);
    ++m_layoutPasses;
    m_table->scrollToBottom();
    syncBuiltRows();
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
    m_built.clear();
    m_table->setRowCount(m_infos.size());
    for (int r = 0; r < m_infos.size(); ++r)
        fitRecord(r, m_infos.at(r));
    ++m_layoutPasses;
    m_table->setUpdatesEnabled(true);
    m_table->scrollToBottom();
    if (!m_selection.isEmpty()) {
        const int column = m_table->currentColumn() < 0 ? 0 : m_table->currentColumn();
        m_table->setCurrentCell(m_selection.last(), column);
    }
    refreshHighlight(false);
    syncBuiltRows();
}

void KvMeasureInfo::updateRow(const ShapeInfo& info)
{
    if (info.row < 0 || info.row >= m_infos.size())
        return;
    // A record that did not change (the rows refreshed after a selection)
    // leaves its row as it is: the cells show it already.
    if (m_infos.at(info.row) == info)
        return;
    m_infos[info.row] = info;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    const bool resized = fitRecord(info.row, info);
    fillRow(info.row, info);
    if (resized)
        syncBuiltRows();
}

void KvMeasureInfo::removeRow(const int& row)
{
    // Inside a batch only the records change; endBatch builds the table.
    const bool batched = m_batch > 0;
    if (batched)
        m_batchChanged = true;
    if (row == -1) {
        if (!batched) {
            m_table->setRowCount(0);
            m_built.clear();
        }
        m_infos.clear();
        m_selection.clear();
        m_selectionInOrder = true;
        m_anchor = -1;
        return;
    }
    if (row < 0 || row >= m_infos.size())
        return;
    m_infos.removeAt(row);
    if (!batched)
        m_table->removeRow(row);
    dropSelectedRow(row);
    if (m_anchor >= m_infos.size())
        m_anchor = -1;
    if (!batched)
        syncBuiltRows();
}

void KvMeasureInfo::dropSelectedRow(int row)
{
    // Rows below the removed one move up by one. A selection in row order
    // (select all, a range) is mended from where the row stands on: the
    // rows of a large selection removed one by one from the last cost
    // nothing each.
    if (m_selectionInOrder) {
        const auto at = std::lower_bound(m_selection.begin(), m_selection.end(), row);
        int i = int(at - m_selection.begin());
        if (i < m_selection.size() && m_selection.at(i) == row)
            m_selection.removeAt(i);
        for (; i < m_selection.size(); ++i)
            --m_selection[i];
        return;
    }
    QList<int> kept;
    for (int r : m_selection) {
        if (r < row)
            kept << r;
        else if (r > row)
            kept << r - 1;
    }
    m_selection = kept;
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

void KvMeasureInfo::fillCell(KvMeasureItem* i, Column c, const ShapeInfo& info)
{
    switch (c) {
    case ColVisible: i->setEditable(true); i->setFlag(info.visible); break;
    case ColLock: i->setEditable(true); i->setFlag(info.locked); break;
    case ColType: i->setEditable(false); i->setText(shapeGroupName(info.type)); break;
    case ColName: i->setEditable(true); i->setText(info.name); break;
    case ColLabel:
        i->setEditable(true);
        i->setSupportedItems(info.labelSupported);
        i->setLabelItems(info.labelShown);
        break;
    case ColText: i->setEditable(!info.text.isNull()); i->setText(info.text); break;
    case ColCenter:
    case ColStart:
    case ColEnd: {
        const QPointF p = c == ColCenter ? info.center : c == ColStart ? info.start : info.end;
        i->setEditable(!nullPoint(p));
        i->setPoint(p);
        break;
    }
    case ColPenWidth: i->setEditable(true); i->setPenWidth(info.penWidth); break;
    case ColPenColor: i->setEditable(true); i->setPenColor(info.penColor); break;
    case ColPenStyle: i->setEditable(true); i->setPenStyle(info.penStyle); break;
    case ColDiameter:
    case ColPerimeter:
    case ColArea:
    case ColLength:
    case ColAngle:
    case ColDistance:
    case ColWidth: {
        // The measured values, in the order of their columns.
        const double values[7] = { info.diameter, info.perimeter, info.area, info.length,
                                   info.angle,    info.distance,  info.width };
        static const eInfoValue which[7] = { eInfoDiameter, eInfoPerimeter, eInfoArea, eInfoLength,
                                             eInfoAngle,    eInfoDistance,  eInfoWidth };
        i->setEditable(false);
        i->setValue(values[c - ColDiameter], info.hasValue(which[c - ColDiameter]));
        break;
    }
    }
    // A locked row's editors are disabled and its texts refuse editing; the
    // lock cell stays usable, so a row can be unlocked.
    i->setLocked(info.locked);
}

void KvMeasureInfo::fillRow(int row, const ShapeInfo& info)
{
    // Filling from code is no edit: a cell is deaf while it takes the record.
    for (int c = 0; c < m_columns.size(); ++c) {
        KvMeasureItem* item = builtCell(row, c);
        if (!item)
            continue;
        disconnect(item, &KvMeasureItem::contentChanged, this, &KvMeasureInfo::onContentChanged);
        fillCell(item, Column(c), info);
        connect(item, &KvMeasureItem::contentChanged, this, &KvMeasureInfo::onContentChanged);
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
    int c = -1;
    const int r = findCellRow(item, &c);
    if (r < 0 || r >= m_infos.size())
        return;
    m_table->setCurrentIndex(m_table->model()->index(r, c));
    ShapeInfo e = m_infos.at(r);
    e.row = r;
    const Column column = Column(c);
    switch (column) {
    case ColVisible: e.visible = item->flag(); break;
    case ColLock: e.locked = item->flag(); break;
    case ColName: e.name = item->text(); break;
    case ColLabel: e.labelShown = item->labelItems(); break;
    case ColText: e.text = item->text(); break;
    case ColCenter:
    case ColStart:
    case ColEnd: {
        QPointF p = item->point();
        if (nullPoint(p))
            break;
        // Keep the point on the image, in the unit the row shows.
        const QSizeF bounds = KvShape::imageBounds();
        const double f = KvMeasureHost::unitFactor();
        // Without a known image only negative values are refused.
        p.setX(qMax(0.0, bounds.width() > 0 ? qMin(p.x(), bounds.width() * f) : p.x()));
        p.setY(qMax(0.0, bounds.height() > 0 ? qMin(p.y(), bounds.height() * f) : p.y()));
        (column == ColCenter ? e.center : column == ColStart ? e.start : e.end) = p;
        break;
    }
    case ColPenWidth: e.penWidth = item->penWidth(); break;
    case ColPenColor: e.penColor = item->penColor(); break;
    case ColPenStyle: e.penStyle = item->penStyle(); break;
    case ColType:
    case ColDiameter:
    case ColPerimeter:
    case ColArea:
    case ColLength:
    case ColAngle:
    case ColDistance:
    case ColWidth:
    default:
        return; // shown only
    }
    const bool point = column == ColCenter || column == ColStart || column == ColEnd;
    if (sameInfo(e, m_infos.at(r))) {
        // A clamped point shows its stored value again.
        if (point)
            fillRow(r, m_infos.at(r));
        return;
    }
    m_infos[r] = e;
    if (point)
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
