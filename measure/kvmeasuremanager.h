#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include "measure/measuretypes.h"
#include "measure/shapeinfo.h"

class KvShape;
class QMouseEvent;
class QPainter;
class QUndoStack;

// The measurement side of one canvas: turns mouse input (already mapped to
// image pixels) into shapes, owns the shape list, the calibration line and
// the undo stack through which every user edit passes.
class KvMeasureManager : public QObject
{
    Q_OBJECT

public:
    KvMeasureManager();
    ~KvMeasureManager() override;

    QUndoStack* undoStack() const { return m_undoStack; }

    // Mouse, paint and double click.
    void onMousePress(QMouseEvent* event, const QPointF& p);
    void onMouseMove(QMouseEvent* event, const QPointF& p);
    void onMouseRelease(QMouseEvent* event, const QPointF& p);
    bool onMouseDoubleClick(QMouseEvent* event, const QPointF& p);
    void paint(QPainter* painter);

    // Tools and commands.
    void setTool(eMeasureTool tool);
    eMeasureTool tool() const { return m_tool; }
    eCreationState creationState() const { return m_creationState; }
    int pointCount() const { return m_pointCount; }
    void refresh();
    void setCalibrationMode(bool on);
    KvShape* calibrationLine() const { return m_calibration; }
    void addScaleBar(float length, int unit);
    void nudgeSelected(eNudge direction, int step);
    void deleteSelected();
    void deleteAll();
    void clearAll();
    void destroyShapes();
    void selectShape(int row, bool add);
    void selectRange(int first, int last);
    void applyShapeInfo(const ShapeInfo& info);
    QList<ShapeInfo> shapeInfos() const;
    int indexOf(KvShape* shape) const;
    void notifyProfile();
    void setCurrentShape(KvShape* shape);
    KvShape* currentShape() const { return m_current; }

    // The page's own resolution in pixels per metre (0: none).
    double resolution() const { return m_resolution; }
    void setResolution(double resolution) { m_resolution = resolution; }

    // Shape lists. setShapes takes ownership of the shapes it is given.
    QList<KvShape*> shapes() const { return m_shapes; }
    int shapeCount() const { return m_shapes.size(); }
    KvShape* shapeAt(int index) const;
    void copyShapes(QList<KvShape*>& list) const;
    void setShapes(const QList<KvShape*>& list);
    // The undo of a removal of all shapes: the list comes back as it was.
    void restoreShapes(const QList<KvShape*>& list);
    void mirrorHorizontal();
    void mirrorVertical();
    // A new shape of the type's class (KvShapeFactory); null for a number
    // that is no shape type.
    static KvShape* createShape(int type);
    // True when createShape makes shapes of this type.
    static bool canCreateShape(int type);
    // A deep copy in the shape's own class; null for null.
    static KvShape* cloneShape(const KvShape* shape);
    // Sets a scale bar's length in pixels (KvScaleBar::setBarLength);
    // false for any other shape and for a length no image can hold.
    static bool setScaleBarLength(KvShape* shape, double pixels);

    // What a tool draws: the shape type (-1 none) and the points that
    // complete it (0: open-ended or none).
    static int toolShapeType(int tool);
    static int toolPointCount(int tool);

    // Entry points of the undo commands; they act at once.
    void insertShape(KvShape* shape, int index);
    void removeShape(KvShape* shape);
    void removeShapesAt(const QList<int>& indices);
    void removeAllShapes();
    void setShapeColor(KvShape* shape, const QColor& color);
    void setLabelOffset(KvShape* shape, const QPointF& offset);
    void setShapeLabelOffset(KvShape* shape, const QPointF& offset) { setLabelOffset(shape, offset); }
    void setShapeLocked(KvShape* shape, bool locked);
    void setShapeName(KvShape* shape, const QString& name);
    void setShapeVisible(KvShape* shape, bool visible);
    void setShapeWidth(KvShape* shape, int width);
    void setShapeStyle(KvShape* shape, int style);
    void setShapeText(KvShape* shape, const QString& text);
    void setPointAt(KvShape* shape, int index, const QPointF& p);
    void setPoints(KvShape* shape, const QList<QPointF>& points);
    void setShapePoints(KvShape* shape, const QList<QPointF>& points) { setPoints(shape, points); }

    // The current shape's label offset when its label drag began.
    QPointF labelOffsetAtPress() const { return m_labelOffsetAtPress; }

    QString makeShapeName(int type) const;
    void resizeByHandle(KvShape* shape, eBoxHandle handle, const QPointF& p);
    void moveBoxHandle(KvShape* shape, eBoxHandle handle, const QPointF& p) { resizeByHandle(shape, handle, p); }
    void updateCursor(const QPointF& p);
    // The calibration line when hit, else the first listed shape whose
    // outline or label is hit; null when none.
    KvShape* shapeUnder(const QPointF& p);

    static bool fuzzyEqual(double a, double b);
    static bool fuzzyEqual(const QPointF& a, const QPointF& b);

signals:
    void calibrationLengthChanged(double length);
    void postMeasureMsg(eMMsg msg, int value1 = -1, int value2 = -1);
    void postProfileMsg(QPointF startPt, QPointF endPt);

private:
    void pressSelect(QMouseEvent* event, const QPointF& p);
    void pressDraw(const QPointF& p);
    void pressRight();
    // The text box is drawn as a rectangle is, press and press, or dragged:
    // the release of a drag or the second press gives its second corner and
    // asks for its text; a box without size, or one left before its second
    // corner, goes without an undo step. The curve tool's release: a curve
    // without a drag goes.
    bool textBoxPending() const;
    void releaseTextBox(const QPointF& p);
    void finishTextBox(const QPointF& p);
    void finishCurve();
    // Removes the shape being drawn and its undo step for good.
    void dropDrawnShape();
    // True when the pointer went from one point to the other as a drag
    // does, not as a click (the platform's drag distance on screen).
    static bool isDrag(const QPointF& from, const QPointF& to);
    void moveSelect(const QPointF& p);
    void releaseSelect();
    void clearSelection();
    void makeCurrent(KvShape* shape);
    void chooseCurrentAfterRemoval();
    void pushAdd(KvShape* shape);
    bool selectedEditable(const KvShape* shape) const;
    void post(eMMsg msg, int v1 = -1, int v2 = -1) { emit postMeasureMsg(msg, v1, v2); }
    // What every setter of the undo commands reports after it changed a
    // shape: the canvas and the rows of the shapes being edited refresh
    // (message 1), and so does the shape's own row, whether or not the
    // shape is selected, locked or hidden (message 9), since an undo or redo
    // may change a shape that nobody is editing.
    void postShapeChanged(KvShape* shape);

    QUndoStack* m_undoStack = nullptr;
    QList<KvShape*> m_shapes;
    KvShape* m_current = nullptr;
    KvShape* m_calibration = nullptr;
    eMeasureTool m_tool = eToolSelect;
    eCreationState m_creationState = eCreationIdle;
    int m_pointCount = 0;
    QPointF m_moveAnchor;
    QPointF m_labelAnchor;
    QPointF m_labelOffsetAtPress;
    bool m_movingShapes = false;
    bool m_movingHandle = false;
    bool m_movingLabel = false;
    bool m_pointsChanged = false;
    bool m_labelChanged = false;
    int m_handleIndex = -1;
    double m_resolution = 0.0;
};
