#pragma once

#include <QMetaType>

// Shape type numbers, stored in every shape and in the measurement block of
// image files.
enum eShapeType : int
{
    eShapeRect = 0,
    eShapeEllipse = 1,
    eShapePolygon = 2,
    eShapeHLine = 3,
    eShapeVLine = 4,
    eShapeArbLine = 5,
    eShapeArrow = 6,
    eShapePoint = 7,
    eShapeAngle = 8,
    eShape4PtAngle = 9,
    eShapeParallel = 10,
    eShapeTwoParallels = 11,
    eShapeVertical = 12,
    eShape4PtVertical = 13,
    eShapeCircle = 14,
    eShape2PtCircle = 15,
    eShape3PtCircle = 16,
    eShapeCurve = 17,
    eShapeAnnulus = 18,
    eShapeTwoCircles = 19,
    eShape3PtTwoCircles = 20,
    eShapeArc = 21,
    eShapeText = 22,
    eShapeScaleBar = 23,
    eShapeCalibration = 24,
    eShapeCrossHLine = 25,
    eShapeCrossVLine = 26,
    eShapeTypeCount = 27,
};

// Bits of a shape's label items.
enum LabelItems : int
{
    eLabelPerimeter = 0x1,
    eLabelArea = 0x2,
    eLabelAxes = 0x4,
    eLabelLength = 0x8,
    eLabelPosition = 0x10,
    eLabelAngle = 0x20,
    eLabelDistance = 0x40,
    eLabelDiameter = 0x80,
    eLabelLengthWidth = 0x100,
    eLabelTwoCircles = 0x400,
};

// Pen styles of a shape, stored with it and in the settings; the style
// choosers list them in this order. Any other stored number draws solid.
enum ePenStyle : int
{
    ePenSolid = 0,
    ePenDash = 1,
    ePenDot = 2,
    ePenDashDot = 3,
    ePenDashDotDot = 4,
};

// Label line items (the argument of KvShape::labelLine).
enum eLabelLineItem : int
{
    eLinePerimeter = 0,
    eLineArea = 1,
    eLineMajorAxis = 2,
    eLineMinorAxis = 3,
    eLineLength = 4,
    eLinePosition = 5,
    eLineAngle = 6,
    eLineDistance = 7,
    eLineDiameter = 8,
    eLineWidth = 9,
};

// Measurement message codes. From the manager: 1 refresh (-1, -1) or
// (0, -1) after a unit/calibration change; 2 cursor ((1, 3) normal, (1, 4)
// over a movable shape, (1, 5) over a label, (2, n) Qt cursor shape n: see
// eCursorSource and eCanvasCursor); 3 select tool back; 4 shape added at index; 5 shape removed at index
// (-1 all); 6 current shape changed; 7 select table row; 9 an undo
// command changed the shape at index: its row is refreshed, selected or not.
// From the results panel: 1 row edited, 6 select one row, 7 row toggled
// with Ctrl, 8 range (its first and its last row as the message's two values).
enum eMMsg : int
{
    eMMsgNone = 0, // no message: the canvas ignores it
    eMMsgRefresh = 1,
    eMMsgCursor = 2,
    eMMsgSelectTool = 3,
    eMMsgShapeAdded = 4,
    eMMsgShapeRemoved = 5,
    eMMsgCurrentChanged = 6,
    eMMsgSelectRow = 7,
    eMMsgSelectRange = 8,
    eMMsgShapeChanged = 9,
};

// How the cursor message (eMMsgCursor) names its cursor: its first value
// says what the second is.
enum eCursorSource : int
{
    eCursorOwn = 1,   // one of the canvas's own cursors (eCanvasCursor)
    eCursorShape = 2, // a Qt::CursorShape
};

// The canvas's own cursors (second value of the cursor message).
enum eCanvasCursor : int
{
    eCursorNormal = 3,    // the arrow
    eCursorMoveShape = 4, // over a shape that can be moved
    eCursorMoveLabel = 5, // over a label that can be dragged
};

// Where the manager stands in drawing a shape.
enum eCreationState : int
{
    eCreationIdle = 0,    // ready: the next press starts a shape
    eCreationDrawing = 1, // a shape under way, points left to place
    eCreationNoShape = 2, // the tool draws no shape (scale bar, calibration)
};

// The eight handles of a box shape (rectangle, ellipse, text) given by
// points 0 and 1, in the order KvShape lays them out and the manager
// resizes by them. Named for a box drawn from its top-left (point 0) to
// its bottom-right corner (point 1).
enum eBoxHandle : int
{
    eBoxTopLeft = 0,     // point 0
    eBoxLeft = 1,        // x of point 0, midway in y
    eBoxBottomLeft = 2,  // x of point 0, y of point 1
    eBoxTop = 3,         // y of point 0, midway in x
    eBoxBottom = 4,      // y of point 1, midway in x
    eBoxTopRight = 5,    // x of point 1, y of point 0
    eBoxRight = 6,       // x of point 1, midway in y
    eBoxBottomRight = 7, // point 1
};

// Directions in which the selected shapes are nudged (the arrow keys).
enum eNudge : int
{
    eNudgeNone = 0, // nothing moves
    eNudgeLeft = 1,
    eNudgeRight = 2,
    eNudgeUp = 3,
    eNudgeDown = 4,
};

// The manager's tools; 1 is select and edit, 2 to 26 draw or act (see
// KvMeasureToolTable).
enum eMeasureTool : int
{
    eToolSelect = 1,
    eToolRect = 2,
    eToolEllipse = 3,
    eToolPolygon = 4,
    eToolCurve = 5,
    eToolHLine = 6,
    eToolVLine = 7,
    eToolArbLine = 8,
    eToolArrow = 9,
    eToolPoint = 10,
    eToolAngle = 11,
    eTool4PtAngle = 12,
    eToolParallel = 13,
    eToolTwoParallels = 14,
    eToolCircle = 15,
    eTool2PtCircle = 16,
    eTool3PtCircle = 17,
    eToolAnnulus = 18,
    eToolTwoCircles = 19,
    eTool3PtTwoCircles = 20,
    eToolArc = 21,
    eToolText = 22,
    eToolScaleBar = 23,
    eToolCalibration = 24,
    eToolVertical = 25,
    eTool4PtVertical = 26,
};

// Tool ids of the measurement tool bar's tool actions; KvMeasureToolTable
// gives the manager's tool for each.
enum eActType : int
{
    eActSelect = 0,
    eActPoint = 1,
    eActAngle = 2,
    eAct4PtAngle = 3,
    eActArrow = 4,
    eActArbLine = 5,
    eActHLine = 6,
    eActVLine = 7,
    eActParallel = 8,
    eActTwoParallels = 9,
    eActVertical = 10,
    eAct4PtVertical = 11,
    eActArc = 12,
    eActCurve = 13,
    eActRect = 14,
    eActEllipse = 15,
    eActCircle = 16,
    eAct2PtCircle = 17,
    eAct3PtCircle = 18,
    eActTwoCircles = 19,
    eAct3PtTwoCircles = 20,
    eActAnnulus = 21,
    eActPolygon = 22,
    eActText = 23,
};

Q_DECLARE_METATYPE(eMMsg)
Q_DECLARE_METATYPE(eMeasureTool)
Q_DECLARE_METATYPE(eActType)
