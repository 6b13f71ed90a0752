// The child terminal's key encoder (child_terminal_keys.h).
#include "platform/console/child_terminal_keys.h"

#include <vterm.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/console/child_terminal_record.h"
#include "platform/console/console_host.h"
#include "platform/console/cp437.h"
#include "platform/console/pc_key_codes.h"
#include "platform/console/pc_keyboard.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

namespace {

// The cursor and editing keys in the order of PcExtendedKey (pc_keyboard.h),
// which KeyOutsideTypingArea indexes this table by; the function keys follow
// them there and map by their number. Checked below, so that a key added to
// or moved in the enum cannot pair with the wrong terminal key.
struct EditingKey {
  PcExtendedKey pc;
  VTermKey vterm;
};
constexpr EditingKey kEditingKeys[] = {
    {PcExtendedKey::kUp, VTERM_KEY_UP},         {PcExtendedKey::kDown, VTERM_KEY_DOWN},
    {PcExtendedKey::kLeft, VTERM_KEY_LEFT},     {PcExtendedKey::kRight, VTERM_KEY_RIGHT},
    {PcExtendedKey::kHome, VTERM_KEY_HOME},     {PcExtendedKey::kEnd, VTERM_KEY_END},
    {PcExtendedKey::kPageUp, VTERM_KEY_PAGEUP}, {PcExtendedKey::kPageDown, VTERM_KEY_PAGEDOWN},
    {PcExtendedKey::kInsert, VTERM_KEY_INS},    {PcExtendedKey::kDelete, VTERM_KEY_DEL},
};

constexpr bool EditingKeysInEnumOrder() {
  for (size_t i = 0; i < std::size(kEditingKeys); ++i) {
    if (static_cast<size_t>(kEditingKeys[i].pc) != i) {
      return false;
    }
  }
  return std::size(kEditingKeys) == static_cast<size_t>(PcExtendedKey::kF1);
}
static_assert(EditingKeysInEnumOrder(),
              "kEditingKeys must list PcExtendedKey's keys before kF1, in the enum's order");
static_assert(static_cast<int>(PcExtendedKey::kF12) - static_cast<int>(PcExtendedKey::kF1) == 11,
              "the function keys F1..F12 must follow one another in PcExtendedKey");

VTermModifier VTermModifiers(uint8_t pcModifiers) {
  return static_cast<VTermModifier>((pcModifiers & kPcShift ? VTERM_MOD_SHIFT : 0) |
                                    (pcModifiers & kPcCtrl ? VTERM_MOD_CTRL : 0) |
                                    (pcModifiers & kPcAlt ? VTERM_MOD_ALT : 0));
}

// A key outside the typing area (cursor, editing and function keys,
// Shift-Tab), found in the PC keyboard table itself, with the modifiers its
// pair stands for.
bool KeyOutsideTypingArea(BiosKey key, VTermKey* vtermKey, uint8_t* modifiers) {
  if (key.code != 0 && key.code != 0xE0) {
    return false;
  }
  constexpr uint8_t kModifierOrder[] = {0, kPcShift, kPcCtrl, kPcAlt};
  for (uint8_t m : kModifierOrder) {
    for (int k = 0; k <= static_cast<int>(PcExtendedKey::kF12); ++k) {
      if (PcExtendedKeyPair(static_cast<PcExtendedKey>(k), m).scan != key.scan) {
        continue;
      }
      *vtermKey = k < static_cast<int>(std::size(kEditingKeys))
                      ? kEditingKeys[k].vterm
                      : static_cast<VTermKey>(
                            VTERM_KEY_FUNCTION(k - static_cast<int>(PcExtendedKey::kF1) + 1));
      *modifiers = m;
      return true;
    }
  }
  if (key.scan == kScanTab) {
    *vtermKey = VTERM_KEY_TAB;
    *modifiers = kPcShift;
    return true;
  }
  return false;
}

// The modifiers a terminal's sequence names itself (CSI 1 ; m A, CSI n ; m ~:
// m = 1 + Shift 1, Alt 2, Ctrl 4), which a PC pair may have merged (Ctrl with
// Shift is Ctrl alone on a PC); false when it names none.
bool SequenceModifiers(std::string_view bytes, uint8_t* modifiers) {
  if (bytes.size() < 6 || bytes.substr(0, 2) != "\x1B[") {
    return false;
  }
  size_t semicolon = bytes.rfind(';');
  if (semicolon == std::string_view::npos) {
    return false;
  }
  int m = 0;
  for (size_t i = semicolon + 1; i + 1 < bytes.size(); ++i) {
    if (!IsDigit(bytes[i])) {
      return false;
    }
    m = m * 10 + (bytes[i] - '0');
  }
  if (m < 1) {
    return false;
  }
  *modifiers = static_cast<uint8_t>((m - 1) & 7);
  return true;
}

// The reports of modified keys the console asks for itself (CSI 27 ; m ; c ~
// and CSI c ; m u), which a child that did not ask may not read; one may be
// on its way when the child starts.
bool ModifiedKeyReport(std::string_view bytes) {
  return bytes.size() > 3 && bytes.substr(0, 2) == "\x1B[" &&
         (bytes.back() == 'u' || bytes.substr(0, 5) == "\x1B[27;");
}

// A mouse report of the terminal (SGR form CSI < b ; x ; y M/m, or the old
// CSI M b x y), passed on at the cell of the child's screen it points at, in
// the encoding and tracking the child asked for.
bool PassMouseReport(std::string_view bytes) {
  const ChildTerminalRecord& terminal = ChildTerminalState();
  int button = 0;
  int x = 0;
  int y = 0;
  bool release = false;
  if (bytes.size() == 6 && bytes.substr(0, 3) == "\x1B[M") {
    button = static_cast<uint8_t>(bytes[3]) - 32;
    x = static_cast<uint8_t>(bytes[4]) - 32;
    y = static_cast<uint8_t>(bytes[5]) - 32;
  } else if (bytes.size() > 8 && bytes.substr(0, 3) == "\x1B[<" &&
             (bytes.back() == 'M' || bytes.back() == 'm')) {
    if (std::sscanf(std::string(bytes.substr(3)).c_str(), "%d;%d;%d", &button, &x, &y) != 3) {
      return true;  // a mouse report still, if a broken one
    }
    release = bytes.back() == 'm';
  } else {
    return false;
  }
  int row = 0;
  int column = 0;
  if (terminal.mouse == VTERM_PROP_MOUSE_NONE || !HostScreenCell(y - 1, x - 1, &row, &column)) {
    return true;  // outside the child's screen
  }
  VTermModifier mod = static_cast<VTermModifier>((button & 4 ? VTERM_MOD_SHIFT : 0) |
                                                 (button & 8 ? VTERM_MOD_ALT : 0) |
                                                 (button & 16 ? VTERM_MOD_CTRL : 0));
  vterm_mouse_move(terminal.vt, row, column, mod);
  if ((button & 32) != 0) {
    return true;  // motion: the move was all of it
  }
  if ((button & 64) != 0) {
    vterm_mouse_button(terminal.vt, 4 + (button & 1), true, mod);  // the wheel
  } else if ((button & 3) == 3) {
    // The old encoding's release names no button: whichever is held goes up.
    for (int held = 1; held <= 3; ++held) {
      vterm_mouse_button(terminal.vt, held, false, mod);
    }
  } else {
    vterm_mouse_button(terminal.vt, (button & 3) + 1, !release, mod);
  }
  return true;
}

}  // namespace

void ChildTerminalKey(BiosKey key) {
  const ChildTerminalRecord& terminal = ChildTerminalState();
  if (terminal.vt == nullptr) {
    return;
  }
  VTermKey vtermKey{};
  uint8_t modifiers = 0;
  if (KeyOutsideTypingArea(key, &vtermKey, &modifiers)) {
    vterm_keyboard_key(terminal.vt, vtermKey, VTermModifiers(modifiers));
    return;
  }
  if (key.code == 0 || key.code == 0xE0) {
    // Alt with a typing key: the character the key types unshifted.
    if (uint8_t c = PcAltKeyCharacter({0, key.scan}); c != 0) {
      vterm_keyboard_unichar(terminal.vt, c, VTERM_MOD_ALT);
    }
    return;
  }
  struct NamedKey {
    uint8_t code;
    uint8_t scan;
    VTermKey key;
  };
  constexpr NamedKey kNamedKeys[] = {
      {kCharEnter, kScanEnter, VTERM_KEY_ENTER},
      {kCharTab, kScanTab, VTERM_KEY_TAB},
      {kCharEsc, kScanEsc, VTERM_KEY_ESCAPE},
      {kCharBackspace, kScanBackspace, VTERM_KEY_BACKSPACE},
  };
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == key.code && named.scan == key.scan) {
      vterm_keyboard_key(terminal.vt, named.key, VTERM_MOD_NONE);
      return;
    }
  }
  if (key.code < 0x20 || key.code == 0x7F) {
    // Control characters go as they are, so the child's tty sees Ctrl-C.
    char byte = static_cast<char>(key.code);
    ChildTerminalSend(std::string_view(&byte, 1));
    return;
  }
  char32_t codePoint = key.code < 0x80 ? key.code : Cp437ToUnicode(key.code);
  vterm_keyboard_unichar(terminal.vt, codePoint, VTERM_MOD_NONE);
}

void ChildTerminalInput(std::string_view bytes, const DecodedKey& decoded) {
  const ChildTerminalRecord& terminal = ChildTerminalState();
  if (terminal.vt == nullptr) {
    return;
  }
  if (bytes.empty()) {
    if (decoded.hasKey) {
      ChildTerminalKey(decoded.key);
    }
    return;
  }
  if (PassMouseReport(bytes)) {
    return;
  }
  if (bytes == "\x1B[200~" || bytes == "\x1B[201~") {
    if (terminal.bracketedPaste) {
      ChildTerminalSend(bytes);
    }
    return;
  }
  VTermKey vtermKey{};
  uint8_t modifiers = 0;
  if (decoded.hasKey && KeyOutsideTypingArea(decoded.key, &vtermKey, &modifiers)) {
    // Said again in the child's terminal type and cursor key mode, which
    // need not be the terminal's.
    SequenceModifiers(bytes, &modifiers);
    vterm_keyboard_key(terminal.vt, vtermKey, VTermModifiers(modifiers));
    return;
  }
  if (decoded.hasKey && ModifiedKeyReport(bytes)) {
    ChildTerminalKey(decoded.key);
    return;
  }
  // Everything else goes as the terminal sent it: Alt with any character,
  // Esc and whatever followed it, control characters, text beyond code
  // page 437, keypad keys in the child's keypad mode.
  ChildTerminalSend(bytes);
}
