// Running a command line through the DOS command processor.
#include "library/dos/dos_services.h"
#include "platform/console/child_terminal_offer.h"
#include "platform/dos/exec.h"

// The parameter block of load-and-execute holds a program path of 63
// characters and a tail of 126 (load and execute takes the tail without its
// closing carriage return). The child inherits our environment.
bool RunThroughCommandProcessor(std::string_view commandLine) {
  Text<126> tail = "/C ";
  tail += commandLine;
  Text<63> program = CommandProcessorPath;
  // The command processor and its programs share the screen we present.
  OfferChildTerminal(&kChildTerminal);
  LastDosError = DosExec(program.view(), tail.view());
  return LastDosError == 0 && DosChildReturnCode() == 0;
}
