// INSTALL's run: choose the installation directory from the search path, put
// it on the PATH line of AUTOEXEC.BAT (the old file kept as AUTOEXEC.BAK),
// copy drive A: into it, record it in the copied ZARN.EXE, wait until the
// diskette is out of drive A: and hand over to REBOOT.
//
// Drive A: is the distribution folder unless A: is mapped already.
// Everything runs on the current drive, whose root holds AUTOEXEC.BAT; the
// first failed file or directory operation ends the run with a fatal error.
// Commands run through the command processor are never checked.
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
