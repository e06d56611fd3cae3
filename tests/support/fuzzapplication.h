#pragma once
// The fuzz targets read their inputs as the program does, with its
// application made: offscreen, made at the first input and kept to the end.

class QGuiApplication;

namespace kvtest {

QGuiApplication* ensureFuzzApplication(const char* name);

} // namespace kvtest
