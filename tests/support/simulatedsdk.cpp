/*
 * Fills one static table on the first call and repeats that call's result afterwards, even a
 * failure.
 */
#include "simulatedsdk.h"

#include "camera/sdkentrytable.h"
#include "standinlibrary.h"

namespace kvtest {

bool loadSimulatedSdk()
{
    static SdkEntryTable table;
    static const bool loaded = loadCameraSdkFrom(&table, binDir());
    return loaded;
}

} // namespace kvtest
