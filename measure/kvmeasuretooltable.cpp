/*
 * Maps between tool numbers, tool-bar ids, shape types and point counts through one constant
 * table, so a tool is described in a single row. Three of the lookups start from a tool and share
 * rowOfTool, while toolForAction scans the same rows by action id. Nothing here changes at run
 * time, and an unknown number gives a fallback value, not an error.
 */
#include "measure/kvmeasuretooltable.h"

#include "measure/measuretypes.h"

namespace {

constexpr int kNoAction = -1;
constexpr int kNoShape = -1;

struct ToolRow
{
    eMeasureTool tool;
    int act;    // eActType, or kNoAction
    int shape;  // eShapeType, or kNoShape
    int points; // placed points that complete the shape
};

// One row per tool, in the manager's order.
const ToolRow kRows[] = {
    { eToolSelect, eActSelect, kNoShape, 0 },
    { eToolRect, eActRect, eShapeRect, 2 },
    { eToolEllipse, eActEllipse, eShapeEllipse, 2 },
    { eToolPolygon, eActPolygon, eShapePolygon, 0 },
    { eToolCurve, eActCurve, eShapeCurve, 0 },
    { eToolHLine, eActHLine, eShapeHLine, 2 },
    { eToolVLine, eActVLine, eShapeVLine, 2 },
    { eToolArbLine, eActArbLine, eShapeArbLine, 2 },
    { eToolArrow, eActArrow, eShapeArrow, 2 },
    { eToolPoint, eActPoint, eShapePoint, 1 },
    { eToolAngle, eActAngle, eShapeAngle, 3 },
    { eTool4PtAngle, eAct4PtAngle, eShape4PtAngle, 4 },
    { eToolParallel, eActParallel, eShapeParallel, 4 },
    { eToolTwoParallels, eActTwoParallels, eShapeTwoParallels, 8 },
    { eToolCircle, eActCircle, eShapeCircle, 2 },
    { eTool2PtCircle, eAct2PtCircle, eShape2PtCircle, 2 },
    { eTool3PtCircle, eAct3PtCircle, eShape3PtCircle, 3 },
    { eToolAnnulus, eActAnnulus, eShapeAnnulus, 3 },
    { eToolTwoCircles, eActTwoCircles, eShapeTwoCircles, 4 },
    { eTool3PtTwoCircles, eAct3PtTwoCircles, eShape3PtTwoCircles, 6 },
    { eToolArc, eActArc, eShapeArc, 3 },
    { eToolText, eActText, eShapeText, 2 },
    { eToolScaleBar, kNoAction, kNoShape, 0 },
    { eToolCalibration, kNoAction, kNoShape, 0 },
    { eToolVertical, eActVertical, eShapeVertical, 3 },
    { eTool4PtVertical, eAct4PtVertical, eShape4PtVertical, 4 },
};

// Matches the tool field instead of indexing the array, so numbers outside the table or gaps in
// the numbering end in nullptr. Callers must test for that.
const ToolRow* rowOfTool(int tool)
{
    for (const ToolRow& r : kRows) {
        if (r.tool == tool)
            return &r;
    }
    return nullptr;
}

} // namespace

int KvMeasureToolTable::toolForAction(int act)
{
    // The scale bar and calibration rows hold kNoAction as their action. Without this test, -1
    // would match the scale bar row and return that tool instead of 0.
    if (act == kNoAction)
        return 0;
    for (const ToolRow& r : kRows) {
        if (r.act == act)
            return r.tool;
    }
    return 0;
}

int KvMeasureToolTable::actionForTool(int tool)
{
    const ToolRow* r = rowOfTool(tool);
    return r ? r->act : kNoAction;
}

int KvMeasureToolTable::shapeType(int tool)
{
    const ToolRow* r = rowOfTool(tool);
    return r ? r->shape : kNoShape;
}

// A 0 can come from a row as well as from an unknown tool, so it does not prove that the tool is
// missing. For example, eToolAngle gives 3, while eToolPolygon and an unknown number both give 0.
int KvMeasureToolTable::pointCount(int tool)
{
    const ToolRow* r = rowOfTool(tool);
    return r ? r->points : 0;
}
