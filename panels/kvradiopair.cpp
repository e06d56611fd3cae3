/*
 * Maps a pair of radios to a mode number and back.
 */
#include "panels/kvradiopair.h"

#include <QRadioButton>

namespace KvRadioPair {

int checkedMode(const QRadioButton* first, const QRadioButton* second)
{
    if (first->isChecked())
        return 0;
    return second->isChecked() ? 1 : -1;
}

bool setMode(QRadioButton* first, QRadioButton* second, int mode, bool checked)
{
    if (mode != 0 && mode != 1)
        return false;
    QRadioButton* on = mode == 0 ? first : second;
    QRadioButton* off = mode == 0 ? second : first;
    on->setChecked(checked);
    // With mode 0 and checked false the second radio ends up checked, so mode 1 is then in force.
    off->setChecked(!checked);
    return true;
}

} // namespace KvRadioPair
