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
// over a movable shape, (1, 5) over a label, (2, n) Qt cursor shape n);
// 3 select tool back; 4 shape added at index; 5 shape removed at index
// (-1 all); 6 current shape changed; 7 select table row; 9 an undo
// command changed the shape at index: its row is refreshed, selected or not.
// From the results panel: 1 row edited, 6 select one row, 7 row toggled
// with Ctrl, 8 range (first in the low 16 bits, last in the high 16 bits).
enum eMMsg : int
{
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
