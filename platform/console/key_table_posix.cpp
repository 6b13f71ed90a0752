// Key tables from the terminfo database.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include "platform/console/console_host.h"
#include "platform/console/key_decoder.h"

// Builds a terminal type's key table by making its terminfo entry current for a while, since
// tigetstr reads only the current one.
const char* HostKeyCapability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability, null for one the terminal lacks.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
    return nullptr;
  }
  return value;
}

KeyTable KeyTableForTerminalType(const char* name) {
  TERMINAL* saved = cur_term;
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int error = 0;
  KeyTable table;
  // With an error pointer, setupterm returns on an unknown type instead of ending the program.
  if (fd >= 0 && setupterm(name, fd, &error) == OK) {
    TERMINAL* loaded = cur_term;
    table = BuildKeyTable(HostKeyCapability);
    // Switch back before freeing, or cur_term would point at the freed entry.
    set_curterm(saved);
    del_curterm(loaded);
  } else {
    set_curterm(saved);
    table = BuildKeyTable(nullptr);
  }
  if (fd >= 0) {
    close(fd);
  }
  return table;
}
