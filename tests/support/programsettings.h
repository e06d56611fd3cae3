#pragma once
// The program's own settings store, as the program opens it. CTest gives
// every test program a scratch XDG_CONFIG_HOME of its own, so a test reads
// and writes it freely.
#include <QSettings>

namespace kvtest {

QSettings programSettings();

} // namespace kvtest
