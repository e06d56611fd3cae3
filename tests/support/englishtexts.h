#pragma once
// The program's English texts for tests that show or compare them.

namespace kvtest {

// Fills the process-wide text table from the source tree's English file
// (KV_SOURCE_DIR/i18n/en.xml), once; again after the table was released.
void installEnglishTexts();

} // namespace kvtest
