// Drives and directories of the session.
#include "platform/dos/drives.h"

#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"

void DosBootDrives(SharedSession&) {}
void DosAttachDrives() {}
