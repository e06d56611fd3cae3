/*
 * Gives the fuser interface its virtual destructor, defined out of line.
 */
#include "edf/edffuser.h"

CEdfFuser::~CEdfFuser() = default;
