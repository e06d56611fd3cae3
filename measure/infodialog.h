#pragma once

#include <QDialog>
#include <QStringList>

#include "measure/shapeinfo.h"

class InfoTable;
class KvMeasureItem;
class PenColorItem;
class PenStyleItem;
class PenWidthItem;
class QCheckBox;
class QLabel;
class QLineEdit;

// The modal property dialog of one shape. It edits a ShapeInfo record and
// never touches the shape; accepted only when the record changed.
class InfoDialog : public QDialog
{
    Q_OBJECT

public:
    // The rows of the value list, in the order of measureValueNames.
    enum Row : int {
        RowLabel = 0,
        RowText = 1,
        RowCenter = 2,
        RowStart = 3,
        RowEnd = 4,
        RowDiameter = 5,
        RowPerimeter = 6,
        RowArea = 7,
        RowLength = 8,
        RowAngle = 9,
        RowDistance = 10,
        RowWidth = 11,
    };

    explicit InfoDialog(QWidget* parent = nullptr);

    void setShapeInfo(const ShapeInfo& info);
    ShapeInfo shapeInfo() const { return m_record; }

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QCheckBox* lockBox() const { return m_lockBox; }
    QCheckBox* visibleBox() const { return m_visibleBox; }
    InfoTable* valueList() const { return m_values; }
    KvMeasureItem* valueCell(int row) const;

public slots:
    void onLockBoxToggled(bool on);
    void onAccepted();

private:
    void fitValueColumn();

    ShapeInfo m_record;
    QStringList m_captions;
    QLabel* m_typeLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QCheckBox* m_visibleBox = nullptr;
    QCheckBox* m_lockBox = nullptr;
    InfoTable* m_values = nullptr;
    PenWidthItem* m_widthItem = nullptr;
    PenColorItem* m_colorItem = nullptr;
    PenStyleItem* m_styleItem = nullptr;
};
