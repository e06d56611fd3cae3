#pragma once
// The control file of the simulated cameras (platform/README.md): the
// models each stand-in library lists, their scripted faults and timings.
// Each call writes the whole file anew and points KOVRA_SIM_CONFIG at it;
// the libraries read it again when they next enumerate or open.
#include <QString>

class QTemporaryDir;

namespace kvtest {

// Writes the control file in dir; false when it could not be written.
bool writeSimConfig(const QTemporaryDir& dir, const QString& text);
// Writes it in a scratch folder kept for the whole test program.
bool writeSimConfig(const QString& text);

} // namespace kvtest
