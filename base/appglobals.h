#pragma once

// Process-wide values written by main() before the main window exists and
// only read afterwards, on the GUI thread.
namespace kv {
extern int g_screenDpi;       // 96 until main() reads the screen
extern int g_toolIconSize;    // 22 at 96 DPI
extern int g_panelIconSize;   // 48 at 96 DPI
extern int g_languageCount;   // 19
extern int g_zoomStepCount;   // 13

// The zoom steps in percent; index 8 is 100 %.
extern const int kZoomTable[13];
constexpr int kZoomIndex100 = 8;
} // namespace kv

// size * dpi / 96, rounded to the nearest integer with halves away from zero.
int dpiScaled(int size);

// The same rounding for any DPI (what dpiScaled uses).
int mulDivRound(int number, int numerator, int denominator);
