// INSTALL's run: choose the installation directory from the search path,
// copy drive A: into it, record it in the copied ZARN.EXE, put it on the PATH
// line of AUTOEXEC.BAT (the old file kept as AUTOEXEC.BAK), wait until the
// diskette is out of drive A: and hand over to REBOOT.
//
// Drive A: is the distribution folder unless A: is mapped already. The root
// of the drive current at the start holds AUTOEXEC.BAT. The first failed file
// or directory operation ends the run with a fatal error, and so does a file
// of the diskette that did not arrive whole; AUTOEXEC.BAT is rewritten only
// after that, and AUTOEXEC.BAK and AUTOEXEC.BAT each take their place whole
// or not at all, so a failed run leaves both as they were.
#pragma once

#include <cstdint>

#include "library/config/config_block_layout.h"
#include "library/screen/key_pair.h"
#include "library/support/string_list.h"
#include "library/support/text.h"

struct InstallerState {
  LongText defaultDirectory;  // current drive + ":\ZARN", no trailing backslash
  bool autoexecExists = false;
  StringList candidateList;
  uint16_t searchPathEntries = 0;  // the first entries of candidateList
  bool defaultOnPath = false;
  uint8_t chosenIndex = 0;
  KeyPair chooserKey;
  // A: was unmapped, so INSTALL made it the distribution folder (the folder
  // of COMSPEC, our COMMAND.COM): a folder nobody takes out of a drive.
  bool diskIsDistributionFolder = false;
};

extern InstallerState installer;
// INSTALL's own copy of the configuration block; everything from blockOffset
// on is replaced by ZARN.EXE's block before anything is written back.
extern ConfigBlock installerBlock;

// True when one sector of the drive can be read (absolute disk read).
bool diskPresent(char driveLetter);
// The run, from the cleared screen to the REBOOT command; returns the exit
// code (0) unless a fatal error or an abort ends the program first.
int runInstaller();
