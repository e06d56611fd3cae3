#include "camera/scmos/kvscmos.h"

#include "moc_kvscmos.cpp"
