#include "base/kvmessagebutton.h"

// Compiled here so that using this class does not pull in every other moc output of the library.
#include "moc_kvmessagebutton.cpp"
