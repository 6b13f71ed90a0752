/*
 * Turns a DOS critical-error number into one line of report text, by subtracting
 * kCriticalErrorBase and looking the rest up in a table.
 */
#include "platform/shell/critical_error.h"

#include <iterator>

namespace {

// By critical-error number, as DOS's handler named them.
constexpr const char* kCriticalErrorNames[] = {
    "Write protect error",         // 0
    "Unknown unit error",          // 1
    "Not ready",                   // 2
    "Unknown command error",       // 3
    "Data error",                  // 4
    "Bad call format error",       // 5
    "Seek error",                  // 6
    "Non-DOS disk error",          // 7
    "Sector not found error",      // 8
    "Printer out of paper error",  // 9
    "Write fault error",           // 10
    "Read fault error",            // 11
    "General failure",             // 12
};

}  // namespace

bool isCriticalError(DosError error) {
  return error >= kCriticalErrorBase;
}

std::string criticalErrorMessage(DosError error, char drive, bool writing) {
  // The table is indexed from 0, so base + 2 gives "Not ready". An error below the base becomes a
  // huge size_t here, which the bounds check below turns into "General failure", as it does with
  // 13 and up.
  size_t number = static_cast<size_t>(error - kCriticalErrorBase);
  std::string name =
      number < std::size(kCriticalErrorNames) ? kCriticalErrorNames[number] : "General failure";
  return name + (writing ? " writing drive " : " reading drive ") + drive;
}
