#pragma once

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "measure/measuretypes.h"
#include "measure/shapeinfo.h"

class InfoTable;
class KvMeasureItem;
class QKeyEvent;

// The results panel: one row per shape of the current page, in the
// manager's list order. It never talks to the manager; every user action
// leaves as postTableMsg and the main window routes it.
//
// A row costs its record only: the cells (KvMeasureItem editors) exist for
// the rows in view and a few around them, and are made when a row scrolls
// in (or is asked for by cell) and dropped when it is far out of view.
// Column widths and row heights come from the records, measured with one
// hidden row of cells, so that they do not depend on which rows are built.
class KvMeasureInfo : public QWidget
{
    Q_OBJECT

public:
    // The columns of the table, in the order of measureListColumns.
    enum Column : int {
        ColVisible = 0,
        ColLock = 1,
        ColType = 2,
        ColName = 3,
        ColLabel = 4,
        ColText = 5,
        ColCenter = 6,
        ColStart = 7,
        ColEnd = 8,
        ColDiameter = 9,
        ColPerimeter = 10,
        ColArea = 11,
        ColLength = 12,
        ColAngle = 13,
        ColDistance = 14,
        ColWidth = 15,
        ColPenWidth = 16,
        ColPenColor = 17,
        ColPenStyle = 18,
    };

    explicit KvMeasureInfo(QWidget* parent = nullptr);

    void insertRow(const ShapeInfo& info);
    // Between beginBatch and endBatch rows are inserted, updated and
    // removed in the records only; endBatch builds the table once and
    // sizes its rows once (a page with many shapes opens in one pass).
    // Cells are not there to be read in between.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch > 0; }
    // How often the table was built or sized for inserted rows.
    int layoutPasses() const { return m_layoutPasses; }
    void updateRow(const ShapeInfo& info);
    void removeRow(const int& row);
    ShapeInfo rowInfo(int row) const;
    int rowCount() const { return m_infos.size(); }
    void selectRow(const int& row, bool exclusive);
    void clearSelection(bool focus = false);
    void selectAll(bool focus = false);
    void handleKey(QKeyEvent* event, bool focus = false);
    void setColumnsVisible(const QList<bool>& states);

    QList<int> selection() const { return m_selection; }
    int anchor() const { return m_anchor; }
    InfoTable* table() const { return m_table; }
    // The cell at (row, column), built with its row when the row has no
    // cells yet; null outside the table.
    KvMeasureItem* cell(int row, int column);

    // The modifier word shared by the panel's and the main window's key
    // handling: bit 1 Ctrl, bit 2 Shift.
    static int modifierState();
    static void keyPressed(int key);
    static void keyReleased(int key);

    // Two records equal as the table sees them (points and values fuzzy).
    static bool sameInfo(const ShapeInfo& a, const ShapeInfo& b);

signals:
    // A table message to the main window. A range (eMMsgSelectRange) comes
    // whole: value is the row the range starts from (the anchor of a Shift
    // click, 0 for select all), value2 the row it ends at; both are -1 when
    // the selection was cleared. The other messages carry one row in value.
    void postTableMsg(eMMsg msg, int value, int value2 = -1);

public slots:
    void onCellSingleClicked(QModelIndex index);
    void onCellDoubleClicked(QModelIndex index);
    void onContentChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    KvMeasureItem* builtCell(int row, int column) const;
    void buildRow(int row);
    void dropRow(int row);
    bool rowInUse(int row) const;
    // Builds the rows in view and drops the cells of rows far from it; a
    // change of the view (scroll, resize, show) schedules it.
    void syncBuiltRows();
    void scheduleSync();
    void fillRow(int row, const ShapeInfo& info);
    static void fillCell(KvMeasureItem* item, Column column, const ShapeInfo& info);
    // Widens the columns to what the record shows and gives its row the
    // height its texts need; true when that height changed.
    bool fitRecord(int row, const ShapeInfo& info);
    int findCellRow(const KvMeasureItem* item, int* column) const;
    void rebuildTable();
    void refreshHighlight(bool focus);
    // The selection's edits; they keep track of whether it runs in row order.
    void toggleSelected(int row);
    void setSelectedRange(int first, int last);
    void dropSelectedRow(int row);

    QList<ShapeInfo> m_infos;
    InfoTable* m_table = nullptr;
    QStringList m_columns;
    // One hidden cell per column that measures what a record needs.
    QVector<KvMeasureItem*> m_probes;
    int m_rowHeight = 0;
    QList<QPersistentModelIndex> m_built;
    bool m_syncPending = false;
    int m_anchor = -1;
    QList<int> m_selection;
    // The selection lists its rows in increasing order.
    bool m_selectionInOrder = true;
    int m_batch = 0;
    bool m_batchChanged = false;
    int m_layoutPasses = 0;
};
