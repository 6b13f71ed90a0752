// ZARNCUST, the customizer: a full-screen editor of the configuration block.
//
// With an address (ZARN's "ZARNCUST 2345005A") it edits ZARN's live block in
// the session's memory: every change is written there as its field is left,
// so ZARN uses it from its next key. Without one it edits the ZARN.EXE in its
// own folder on disk. Either way one key saves the block into a ZARN.EXE (the
// install directory's when editing the live block, else the file edited), one
// leaves, asking first when there are changes that were not saved. A target
// that is refused is reported and nothing is written.
#pragma once

#include <string_view>

#include "library/config/config_block_layout.h"
#include "library/support/text.h"

struct CustomizerState {
  ConfigBlock edited{};
  ConfigBlock* live = nullptr;  // ZARN's block; null when editing a file
  Text<8> liveAddress;
  LongText file;  // the file edited when not live
  bool unsaved = false;
  int selected = 0;  // 0-based field index
  int top = 0;       // first field shown in the list
  // The field's text while the line editor has it, for the length shown.
  LongText editText;
  int editingField = -1;
};

extern CustomizerState customizer;

// The program's run after start-up; the exit code (1 when refused).
int runCustomizer(std::string_view argument);
// The file that the save key writes.
LongText saveTarget();
