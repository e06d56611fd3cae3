/*
 * Opens the user's settings in Qt's native format under the names that base/edition.h supplies.
 */
#include "programsettings.h"

#include "base/edition.h"

namespace kvtest {

QSettings programSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(oemCompanyName()),
                     QString::fromLatin1(oemProductName()));
}

} // namespace kvtest
