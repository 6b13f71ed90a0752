// The line editor: one key at a time, dispatched by table, over a private
// editing state; the field is redrawn after every key that does not end it.
#include "library/screen/line_editor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "platform/console/crt.h"
#include "platform/console/pc_key_codes.h"

namespace {

// text and exitKey refer to the caller's objects, so handlers change them at once, before the edit
// ends. pos is 1-based and runs from 1 to length + 1, the place after the last character. w is the
// field's width without its sign, and blank is the run of spaces that clears the field.
struct Edit {
  LongText& text;
  KeyPair& exitKey;
  const CharSet& acceptChars;
  const CharSet& exitChars;
  const CharSet& exitScans;
  bool exitAtEdges;
  bool exitWhenFull;
  uint8_t column;
  uint8_t row;
  int w;
  bool rightAligned;
  uint8_t editAttr;
  LongText blank;
  int pos = 1;
};

// A handler acts on one key; true means the key asks to end the edit.
using KeyHandler = bool (*)(Edit&, KeyPair);

struct KeyAction {
  uint8_t key;
  KeyHandler handler;
};

int Length(const Edit& e) {
  return e.text.length();
}

bool SpaceAt(const Edit& e, int p) {
  return p >= 1 && p <= Length(e) && e.text.at(p) == ' ';
}

bool ExitWith(Edit& e, KeyPair key) {
  e.exitKey = key;
  return true;
}

// A right-aligned text ends in the field's last cell: with column 10, w 8 and three characters it
// starts at 10 + 8 - 3 = 15.
int TextColumn(const Edit& e) {
  return e.column + (e.rightAligned ? e.w - Length(e) : 0);
}

void Wipe(const Edit& e) {
  WriteAt(e.column, e.row, e.editAttr, e.blank.view());
}

// Writes the text without clearing around it, so a handler that shortens the text has to clear the
// field first.
void Redraw(const Edit& e) {
  WriteAt(TextColumn(e), e.row, e.editAttr, e.text.view());
  CrtGotoXY(static_cast<uint8_t>(TextColumn(e) - 1 + e.pos), e.row);
}

void DeleteAt(Edit& e, int p) {
  std::string s(e.text.view());
  s.erase(p - 1, 1);
  e.text = s;
}

bool CutAll(Edit& e, KeyPair) {
  e.text.clear();
  e.pos = 1;
  Wipe(e);
  return false;
}

bool Backspace(Edit& e, KeyPair key) {
  if (e.pos == 1 && e.exitAtEdges)
    return ExitWith(e, key);
  if (e.pos > 1) {
    // Moving first makes pos the place of the character to delete: in abc with pos 3, pos becomes
    // 2 and b goes.
    --e.pos;
    DeleteAt(e, e.pos);
    Wipe(e);
  } else if (e.w == 1 && !e.text.empty()) {
    e.text.clear();
    WriteAt(e.column, e.row, e.editAttr, " ");
  } else {
    Beep();
  }
  return false;
}

bool TypeCharacter(Edit& e, uint8_t c) {
  if (Length(e) == e.w) {
    // A one-cell field takes the new character in place of the old one.
    if (e.w != 1)
      return false;
    e.text = std::string(1, static_cast<char>(c));
    return true;
  }
  // A text at the counted string's maximum cannot take one more character.
  if (Length(e) == LongText::kMax)
    return false;
  std::string s(e.text.view());
  s.insert(s.begin() + (e.pos - 1), static_cast<char>(c));
  e.text = s;
  ++e.pos;
  // The text's last character, which is the typed one only when typed at the end.
  if (Length(e) == e.w && e.exitWhenFull)
    return ExitWith(e, KeyPair{e.text.byteAt(Length(e)), 0});
  return false;
}

bool Left(Edit& e, KeyPair key) {
  if (e.pos > 1) {
    --e.pos;
  } else if (e.exitAtEdges) {
    return ExitWith(e, key);
  } else {
    Beep();
  }
  return false;
}

bool Right(Edit& e, KeyPair key) {
  if (e.pos <= Length(e)) {
    ++e.pos;
  } else if (e.exitAtEdges) {
    return ExitWith(e, key);
  } else {
    Beep();
  }
  return false;
}

// The cursor steps onto a space just before it, then left over the run of spaces, then to the
// start of the word. In "copy a b" with pos 8 it goes to 7, then 6, and stops because position 5
// is a space.
bool WordLeft(Edit& e, KeyPair key) {
  if (e.pos == 1) {
    if (e.exitAtEdges)
      return ExitWith(e, key);
    Beep();
  }
  if (e.pos >= 2 && SpaceAt(e, e.pos - 1))
    --e.pos;
  while (e.pos >= 2 && SpaceAt(e, e.pos))
    --e.pos;
  while (e.pos >= 2 && !SpaceAt(e, e.pos - 1))
    --e.pos;
  return false;
}

// Past the end without exitAtEdges both loops are skipped, so the key does nothing and makes no
// sound.
bool WordRight(Edit& e, KeyPair key) {
  if (e.pos > Length(e) && e.exitAtEdges)
    return ExitWith(e, key);
  while (e.pos <= Length(e) && !SpaceAt(e, e.pos))
    ++e.pos;
  while (e.pos <= Length(e) && SpaceAt(e, e.pos))
    ++e.pos;
  return false;
}

bool Home(Edit& e, KeyPair) {
  e.pos = 1;
  return false;
}

bool End(Edit& e, KeyPair) {
  e.pos = Length(e) + 1;
  return false;
}

bool Del(Edit& e, KeyPair key) {
  if (e.pos <= Length(e)) {
    DeleteAt(e, e.pos);
    Wipe(e);
  } else if (e.exitWhenFull || e.exitScans.contains(key.scan)) {
    // There is nothing to delete at the end, so a Del that is an exit key ends the edit here,
    // without the beep below. Under exitWhenFull it ends the edit even when it is not in
    // exitScans.
    return ExitWith(e, key);
  } else {
    Beep();
  }
  return false;
}

constexpr std::array<KeyAction, 2> kCharacterKeys = {{
    {kCharCtrlX, CutAll},
    {kCharBackspace, Backspace},
}};

constexpr std::array<KeyAction, 9> kExtendedKeys = {{
    {kScanLeft, Left},
    {kScanRight, Right},
    {kScanCtrlLeft, WordLeft},
    {kScanCtrlRight, WordRight},
    {kScanHome, Home},
    {kScanCtrlHome, Home},
    {kScanEnd, End},
    {kScanCtrlEnd, End},
    {kScanDel, Del},
}};

template <size_t N>
KeyHandler Find(const std::array<KeyAction, N>& table, uint8_t key) {
  for (const KeyAction& a : table) {
    if (a.key == key)
      return a.handler;
  }
  return nullptr;
}

// The table comes before acceptChars, so Ctrl-X and Backspace edit even if the caller lists them
// as accepted. An exit character that is not accepted returns false without a beep, and EditLine
// then ends the edit.
bool CharacterKey(Edit& e, KeyPair key) {
  if (KeyHandler h = Find(kCharacterKeys, key.code))
    return h(e, key);
  if (e.acceptChars.contains(key.code))
    return TypeCharacter(e, key.code);
  if (!e.exitChars.contains(key.code))
    Beep();
  return false;
}

bool ExtendedKey(Edit& e, KeyPair key) {
  if (KeyHandler h = Find(kExtendedKeys, key.scan))
    return h(e, key);
  if (!e.exitScans.contains(key.scan))
    Beep();
  return false;
}

}  // namespace

void EditLine(LongText& text, KeyPair& exitKey, const LineEditOptions& options) {
  int w = std::abs(static_cast<int>(options.width));
  Edit e{.text = text,
         .exitKey = exitKey,
         .acceptChars = options.acceptChars,
         .exitChars = options.exitChars,
         .exitScans = options.exitScans,
         .exitAtEdges = options.exitAtEdges,
         .exitWhenFull = options.exitWhenFull,
         .column = options.column,
         .row = options.row,
         .w = w,
         .rightAligned = options.width < 0,
         .editAttr = options.editAttr,
         .blank = LongText(std::string(std::min(w, LongText::kMax), ' '))};
  exitKey = KeyPair{0, 0};
  // A startPos within the text is raised to at least 1; a larger one becomes length + 1, so 99
  // with abc gives 4.
  e.pos =
      text.length() >= options.startPos ? std::max<int>(options.startPos, 1) : text.length() + 1;
  Wipe(e);
  Redraw(e);
  for (;;) {
    KeyPair key = options.readKey();
    bool finish = key.code != 0 ? CharacterKey(e, key) : ExtendedKey(e, key);
    // An exit key acts first and then ends the edit.
    if (!finish && KeyInSets(key, options.exitChars, options.exitScans))
      finish = ExitWith(e, key);
    if (finish) {
      // An exit below minLength beeps and editing goes on, so the edit cannot end with a shorter
      // text, whichever key asked for it.
      if (text.length() >= options.minLength)
        break;
      Beep();
      continue;
    }
    Redraw(e);
  }
  // Blanks first, then the text over them; the other order would erase it. This also shows the
  // last key's change, since the loop ends without a Redraw.
  WriteAt(options.column, options.row, options.doneAttr, e.blank.view());
  WriteAt(static_cast<uint8_t>(TextColumn(e)), options.row, options.doneAttr, text.view());
}

bool KeyInSets(const KeyPair& key, const CharSet& charSet, const CharSet& scanSet) {
  // A scan code counts only with code 0, because ordinary keys report one too: a key with code 'A'
  // and scan 0x1E must not match 0x1E in scanSet.
  return charSet.contains(key.code) || (key.code == 0 && scanSet.contains(key.scan));
}
