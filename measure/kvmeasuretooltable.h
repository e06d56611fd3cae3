#pragma once

// The one table of measurement tools: for each of the manager's tools
// (eMeasureTool) the tool-bar id that picks it (eActType), the shape type it
// draws (eShapeType) and the number of placed points that complete a shape.
// The main window and the manager read every mapping between the three
// numberings from it.
class KvMeasureToolTable
{
public:
    // The manager's tool for a tool-bar id; 0 for an id the bar does not carry.
    static int toolForAction(int act);
    // The tool-bar id that picks a tool; -1 for the scale bar and the
    // calibration, which the bar starts by commands of their own, and for a
    // number outside the table.
    static int actionForTool(int tool);
    // The shape type a tool draws; -1 for select, scale bar, calibration and
    // a number outside the table.
    static int shapeType(int tool);
    // The placed points that complete a shape of the tool; 0 where the shape
    // ends otherwise (polygon, curve) or the tool draws none.
    static int pointCount(int tool);
};
