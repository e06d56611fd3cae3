#pragma once

#include <functional>

class QGridLayout;
class QObject;
class QLabel;
class QSlider;

// Helpers shared by the panels' slider rows: a caption with its value label
// above a horizontal slider spanning the panel's eight-column grid.
namespace KvSliderRow {

// A horizontal slider of at most 16 pixels height; range and position are set
// before anything is connected to it, so building emits nothing.
QSlider* makeSlider(int min, int max, int position);
QSlider* makeSlider();

// The panels' setter rule: the range becomes (min, max) unless both are 0,
// then the slider moves to value (clamped by the slider). A move to another
// value runs the slider's value-changed path as a user's move does.
void setValue(QSlider* slider, int value, int min, int max);

// Caption in column 0 (left), value label in column 7 (right) at row, and the
// slider across all eight columns in the row below.
void addRow(QGridLayout* grid, int row, QLabel* caption, QLabel* value, QSlider* slider);

// Runs apply after every step by keyboard (arrows, page keys, Home, End)
// or by a click on the groove, once the slider holds its new value; a drag
// is left to the slider's value changes while it is held down. Nothing runs
// once context is gone.
void onStep(QSlider* slider, QObject* context, const std::function<void()>& apply);

} // namespace KvSliderRow
