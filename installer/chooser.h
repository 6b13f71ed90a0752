// chooseFromList: a framed, titled pop-up list on the text screen. The user
// moves a bar with the cursor keys or picks an entry by its first letter; the
// call returns the key that ended the choice.
//
// Entries are 1-based; empty entries are separators (the step-wise moves skip
// them). `chosen` (0 = none) is shown in light blue and changes only when the
// choice ends with Enter or a hotkey, which is reported as Enter. Hotkeys are
// the upper-cased first characters and are off for the whole call when two
// entries share one. The list is left on the screen and the cursor visible.
//
// A list that does not fit the 80 x 25 screen from (left, top) shows as many
// rows as fit and scrolls with the bar; entries and title are cut to the
// columns that fit. An empty list shows its frame only: nothing can be chosen,
// so only a key of the exit sets ends the call, with `chosen` unchanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/screen/key_pair.h"
#include "library/screen/line_editor.h"
#include "library/support/char_set.h"
#include "library/support/string_list.h"

void chooseFromList(uint8_t& chosen, uint8_t initialIndex, StringList& list, uint8_t left,
                    uint8_t top, std::string_view frameStyle, std::string_view title,
                    const CharSet& exitKeys, const CharSet& exitScanCodes, bool exitAtEdge,
                    KeyPair& key, ReadKeyFunction readKeyProc);
