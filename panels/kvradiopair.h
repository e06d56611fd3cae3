#pragma once

class QRadioButton;

// Two radios standing for modes 0 and 1, as the sub-sampling and bit-depth
// panels have them.
namespace KvRadioPair {

// 0 when the first radio is checked, else 1 when the second is, else -1.
int checkedMode(const QRadioButton* first, const QRadioButton* second);
// Mode 0 sets the first radio to checked and the second to the opposite,
// mode 1 the reverse; false (nothing set) for other modes.
bool setMode(QRadioButton* first, QRadioButton* second, int mode, bool checked);

} // namespace KvRadioPair
