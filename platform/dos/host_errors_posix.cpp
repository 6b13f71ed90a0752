/*
 * Turns a host errno into a DOS error code by searching a fixed table from the top. ENOENT is
 * settled before the search, and a value without a row falls through to kDosAccessDenied.
 */
#include "platform/dos/host_errors.h"

#include <errno.h>

#include <array>

namespace {

struct ErrnoRule {
  int err;
  DosError dos;
};

// Media failures come back as critical errors, the way the programs'
// critical-error handler reports them.
constexpr std::array<ErrnoRule, 22> kRules = {{
    {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound},
    {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},
    {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},
    {EPERM, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},
    {ENOTEMPTY, kDosAccessDenied},
    {EEXIST, kDosFileExists},
    {EBUSY, kDosAccessDenied},
    {ETXTBSY, kDosAccessDenied},
    {EBADF, kDosInvalidHandle},
    {ENOMEM, kDosNotEnoughMemory},
    {EXDEV, kDosNotSameDevice},
    {EINVAL, kDosInvalidFunction},
    {ENOSPC, kDosDiskFull},
    {EROFS, kCriticalWriteProtect},
    {ENXIO, kCriticalDriveNotReady},
    {ENODEV, kCriticalDriveNotReady},
    {ENOMEDIUM, kCriticalDriveNotReady},
    {EIO, kCriticalGeneralFailure},
}};

}  // namespace

DosError DosErrorOfErrno(int err, bool lastComponent) {
  // ENOENT has no row in the table because its answer depends on lastComponent.
  if (err == ENOENT)
    return lastComponent ? kDosFileNotFound : kDosPathNotFound;
  for (const ErrnoRule& rule : kRules)
    if (rule.err == err)
      return rule.dos;
  // Zero has no row either, so a call made without a failure would give kDosAccessDenied, not
  // kDosOk.
  return kDosAccessDenied;
}
