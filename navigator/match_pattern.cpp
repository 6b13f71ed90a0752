#include "navigator/match_pattern.h"

#include "library/screen/line_editor.h"
#include "library/screen/text_windows.h"
#include "navigator/directory_panes.h"
#include "platform/console/pc_key_codes.h"

namespace {

struct PatternRewrite {
  std::string_view typed;
  std::string_view stored;
};

constexpr PatternRewrite kRewrites[] = {{"", "*.*"}, {"!", "*.!"}, {".!", "*.!"}};

}  // namespace

bool editMatchPattern(NavigationPass& pass) {
  pass.savedPattern = navigator.matchPattern;
  ClearBox(1, 21, 80, 25);
  ShowCursor();
  DrawFrame(1, 23, 14, 25, "\xC9", 0x87, "Edit PATTERN");
  LongText text(navigator.matchPattern);
  // No blank, and nothing of a drive or path ('/', ':', '\'): the pattern
  // picks names of this directory only. Files of another directory listed
  // here would be deleted and run by their names in this one.
  const CharSet accepted{{0x21, 0x2E}, {0x30, 0x39}, {0x3B, 0x5B}, {0x5D, 0xFF}};
  const CharSet exits{kCharEnter, kCharEsc};
  EditLine(text, navigator.lastKey,
           {.acceptChars = accepted,
            .exitChars = exits,
            .column = 2,
            .row = 24,
            .startPos = static_cast<int16_t>(text.length() + 1),
            .width = 12,
            .editAttr = 0x70,
            .doneAttr = 0x00,
            .readKey = ReadKeyPair});
  navigator.matchPattern = text;
  drawKeyBox();
  if (navigator.lastKey.code == kCharEsc) {
    navigator.matchPattern = pass.savedPattern;
  } else {
    for (const PatternRewrite& rewrite : kRewrites) {
      if (navigator.matchPattern == rewrite.typed)
        navigator.matchPattern = rewrite.stored;
    }
  }
  if (navigator.matchPattern == pass.savedPattern) {
    HideCursor();
    return false;
  }
  return true;
}
