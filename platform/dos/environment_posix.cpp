// The DOS environment block and the program's arguments.
#include "platform/dos/environment.h"

#include "platform/dos/session_internal.h"

void DosInitEnvironment() {}
