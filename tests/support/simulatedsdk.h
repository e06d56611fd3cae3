#pragma once
// The program's camera SDK table filled from the build's stand-in libraries,
// as the program fills it at start-up from its own folder.

namespace kvtest {

// Loads both stand-in libraries once; false when they could not be.
bool loadSimulatedSdk();

} // namespace kvtest
