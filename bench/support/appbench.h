#pragma once
// What the benchmarks of the main window share: a scratch home (the window
// reads and writes no one's settings), the application offscreen unless
// QT_QPA_PLATFORM names another platform, one shown main window with the
// English texts, and stored TIFFs whose measurement block holds lines.
#include <QString>

class MainWindow;
class QApplication;
class QTemporaryDir;

namespace kvbench {

constexpr int kStoredImageWidth = 640;
constexpr int kStoredImageHeight = 480;

QTemporaryDir& scratch();
QApplication& application();
// The main window, made and shown at the first call.
MainWindow& window();
// A plain 640x480 TIFF in the scratch folder, with that many arbitrary
// lines (L1, L2 ...) spread over it by a fixed seed in its measurement
// block; made once per count. Empty when it could not be written.
QString storedLinesFile(int lines);

} // namespace kvbench
