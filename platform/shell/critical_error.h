// What the command processor says when a DOS service returns a critical
// error (kCriticalErrorBase plus the critical-error number): the first line
// of DOS's critical-error report, "Not ready reading drive E", and never the
// "Abort, Retry, Fail?" question after it, since nothing here can retry.
#pragma once

#include <string>

#include "platform/dos/errors.h"

bool isCriticalError(DosError error);
// The report for a critical error on drive (its letter) while reading or writing.
std::string criticalErrorMessage(DosError error, char drive, bool writing);
