// Terminal input bytes to BIOS key pairs.
#include "platform/console/key_decoder.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/console/cp437.h"
#include "platform/console/pc_keyboard.h"
#include "platform/text/ascii.h"

namespace {

using K = PcExtendedKey;

constexpr char kEsc = '\x1b';
constexpr BiosKey kShiftTab{0, 0x0F};
constexpr BiosKey kEscKey{0x1B, 0x01};
constexpr BiosKey kBackspace{0x08, 0x0E};

// Keys sent as CSI or SS3 and one final letter; with modifiers as
// CSI 1 ; m <final>, m = 1 + (1 Shift, 2 Alt, 4 Ctrl).
struct FinalForm {
  K key;
  char final;
};
constexpr FinalForm kFinalForms[] = {
    {K::kUp, 'A'},  {K::kDown, 'B'}, {K::kRight, 'C'}, {K::kLeft, 'D'}, {K::kHome, 'H'},
    {K::kEnd, 'F'}, {K::kF1, 'P'},   {K::kF2, 'Q'},    {K::kF3, 'R'},   {K::kF4, 'S'},
};

// Keys sent as CSI n ~; with modifiers as CSI n ; m ~. Home and End come as
// 1 and 4 from tmux and the Linux console, as 7 and 8 from others.
struct TildeForm {
  K key;
  int number;
};
constexpr TildeForm kTildeForms[] = {
    {K::kHome, 1},     {K::kInsert, 2}, {K::kDelete, 3}, {K::kEnd, 4},  {K::kPageUp, 5},
    {K::kPageDown, 6}, {K::kHome, 7},   {K::kEnd, 8},    {K::kF1, 11},  {K::kF2, 12},
    {K::kF3, 13},      {K::kF4, 14},    {K::kF5, 15},    {K::kF6, 17},  {K::kF7, 18},
    {K::kF8, 19},      {K::kF9, 20},    {K::kF10, 21},   {K::kF11, 23}, {K::kF12, 24},
};

// The Linux console's F1-F5.
constexpr char kLinuxFunctionFinals[] = "ABCDE";

// Terminal description names of the keys outside the typing area: the plain
// key, the shifted one (its own name, or the stem alone), and the stem with a
// digit m for the other modifier combinations.
struct CapabilityForm {
  K key;
  const char* plain;
  const char* shifted;
  const char* stem;
};
constexpr CapabilityForm kCapabilityForms[] = {
    {K::kUp, "kcuu1", "kri", "kUP"},     {K::kDown, "kcud1", "kind", "kDN"},
    {K::kLeft, "kcub1", "kLFT", "kLFT"}, {K::kRight, "kcuf1", "kRIT", "kRIT"},
    {K::kHome, "khome", "kHOM", "kHOM"}, {K::kEnd, "kend", "kEND", "kEND"},
    {K::kPageUp, "kpp", "kPRV", "kPRV"}, {K::kPageDown, "knp", "kNXT", "kNXT"},
    {K::kInsert, "kich1", "kIC", "kIC"}, {K::kDelete, "kdch1", "kDC", "kDC"},
};

// kf1-kf63 in groups of twelve: plain, Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift.
constexpr uint8_t kFunctionGroupModifiers[] = {
    0, kPcShift, kPcCtrl, kPcCtrl | kPcShift, kPcAlt, kPcAlt | kPcShift,
};

// Keys of the typing area reported with modifiers (CSI 27 ; m ; c ~ or
// CSI c ; m u) whose pairs do not follow from the PC table's letter rules.
// Columns: plain, Shift, Ctrl, Alt.
struct SpecialCodepoint {
  uint32_t codepoint;
  BiosKey pairs[4];
};
constexpr SpecialCodepoint kSpecialCodepoints[] = {
    {9, {{0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}}},
    {13, {{0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}}},
    {27, {{0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0, 0x01}}},
    {127, {{0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}}},
    {8, {{0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}}},
    {32, {{' ', 0x39}, {' ', 0x39}, {' ', 0x39}, {' ', 0x39}}},
    {'2', {{'2', 0x03}, {'@', 0x03}, {0, 0x03}, {0, 0x79}}},
    {'6', {{'6', 0x07}, {'^', 0x07}, {0x1E, 0x07}, {0, 0x7D}}},
    {'-', {{'-', 0x0C}, {'_', 0x0C}, {0x1F, 0x0C}, {0, 0x82}}},
};

std::string ModifierDigit(uint8_t modifiers) {
  return std::to_string(1 + modifiers);
}

void AddBuiltInSequences(std::map<std::string, BiosKey>& sequences) {
  const std::string csi = "\x1b[";
  for (const FinalForm& f : kFinalForms) {
    sequences[csi + f.final] = PcExtendedKeyPair(f.key, 0);
    sequences[std::string("\x1bO") + f.final] = PcExtendedKeyPair(f.key, 0);
    for (uint8_t m = 1; m <= 7; ++m) {
      sequences[csi + "1;" + ModifierDigit(m) + f.final] = PcExtendedKeyPair(f.key, m);
    }
  }
  for (const TildeForm& t : kTildeForms) {
    std::string n = csi + std::to_string(t.number);
    sequences[n + "~"] = PcExtendedKeyPair(t.key, 0);
    for (uint8_t m = 1; m <= 7; ++m) {
      sequences[n + ";" + ModifierDigit(m) + "~"] = PcExtendedKeyPair(t.key, m);
    }
  }
  for (int i = 0; kLinuxFunctionFinals[i] != '\0'; ++i) {
    sequences[csi + "[" + kLinuxFunctionFinals[i]] =
        PcExtendedKeyPair(static_cast<K>(static_cast<int>(K::kF1) + i), 0);
  }
  sequences[csi + "Z"] = kShiftTab;
}

void AddCapability(std::map<std::string, BiosKey>& sequences, KeyCapabilityLookup lookup,
                   const std::string& name, BiosKey key) {
  const char* value = lookup(name.c_str());
  // Only escape sequences: a description must not take over a plain key.
  if (value != nullptr && value[0] == kEsc && value[1] != '\0') {
    sequences[value] = key;
  }
}

bool CapabilityIs(KeyCapabilityLookup lookup, const char* name, const char* expected) {
  const char* value = lookup(name);
  return value != nullptr && std::strcmp(value, expected) == 0;
}

void AddDescriptionSequences(std::map<std::string, BiosKey>& sequences,
                             KeyCapabilityLookup lookup) {
  for (const CapabilityForm& c : kCapabilityForms) {
    AddCapability(sequences, lookup, c.plain, PcExtendedKeyPair(c.key, 0));
    AddCapability(sequences, lookup, c.shifted, PcExtendedKeyPair(c.key, kPcShift));
    AddCapability(sequences, lookup, c.stem, PcExtendedKeyPair(c.key, kPcShift));
    for (uint8_t m = 2; m <= 7; ++m) {
      AddCapability(sequences, lookup, c.stem + ModifierDigit(m), PcExtendedKeyPair(c.key, m));
    }
  }
  // Terminals in the VT220 manner (rxvt) number the shifted function keys on
  // from F10: F11 is Shift-F1 there. The Linux console's keymaps give Shift
  // the codes of F13 on, as an enhanced keyboard does, and only F1-F20 send
  // anything: there Shift-F1..F8 are kf13..kf20 and F11, F12 are themselves.
  bool linuxConsole = CapabilityIs(lookup, "kf1", "\x1b[[A");
  bool vt220Numbering = !linuxConsole && CapabilityIs(lookup, "kf13", "\x1b[25~");
  int last = vt220Numbering || linuxConsole ? 20 : 63;
  for (int n = 1; n <= last; ++n) {
    int group = (n - 1) / 12;
    int index = (n - 1) % 12;
    uint8_t modifiers = kFunctionGroupModifiers[group];
    if (vt220Numbering && n > 10) {
      index = n - 11;
      modifiers = kPcShift;
    }
    AddCapability(sequences, lookup, "kf" + std::to_string(n),
                  PcExtendedKeyPair(static_cast<K>(static_cast<int>(K::kF1) + index), modifiers));
  }
  AddCapability(sequences, lookup, "kcbt", kShiftTab);
}

const KeySequence* FindExact(const KeyTable& table, std::string_view bytes) {
  auto it = std::lower_bound(
      table.sequences.begin(), table.sequences.end(), bytes,
      [](const KeySequence& s, std::string_view b) { return std::string_view(s.bytes) < b; });
  if (it != table.sequences.end() && it->bytes == bytes) {
    return &*it;
  }
  return nullptr;
}

bool IsProperPrefixOfSome(const KeyTable& table, std::string_view bytes) {
  auto it = std::upper_bound(
      table.sequences.begin(), table.sequences.end(), bytes,
      [](std::string_view b, const KeySequence& s) { return b < std::string_view(s.bytes); });
  return it != table.sequences.end() && it->bytes.size() > bytes.size() &&
         std::string_view(it->bytes).substr(0, bytes.size()) == bytes;
}

// A key of the typing area with modifiers, as the modified-key reports name
// it: the Unicode code point of the unshifted key and the modifier bits.
DecodedKey TypingKeyWithModifiers(uint32_t codepoint, uint8_t modifiers, size_t length) {
  DecodedKey d{length, true, {0, 0}};
  int column = PcModifierColumn(modifiers);
  for (const SpecialCodepoint& s : kSpecialCodepoints) {
    if (s.codepoint == codepoint) {
      d.key = s.pairs[column];
      return d;
    }
  }
  if (codepoint >= 0x80) {
    int code = Cp437UpperFromUnicode(codepoint);
    d.hasKey = code >= 0 && column != 3;
    d.key = {static_cast<uint8_t>(code), 0};
    return d;
  }
  if (codepoint < 0x20) {
    d.hasKey = false;
    return d;
  }
  auto c = static_cast<uint8_t>(codepoint);
  switch (column) {
    case 3:
      d.key = PcAltKeyForCode(c);
      break;
    case 2:
      if (c >= 0x40) {
        d.key = {static_cast<uint8_t>(c & 0x1F), PcKeyForCode(c).scan};
      }
      break;
    case 1:
      d.key = PcKeyForCode(AsciiUpper(c));
      break;
    default:
      d.key = PcKeyForCode(c);
      break;
  }
  d.hasKey = d.key.code != 0 || d.key.scan != 0;
  return d;
}

// Parameters of a control sequence: numbers separated by ';', of which only
// the part before a ':' counts.
std::vector<uint32_t> Parameters(std::string_view text) {
  std::vector<uint32_t> params(1, 0);
  bool inSub = false;
  for (char ch : text) {
    if (ch == ';') {
      params.push_back(0);
      inSub = false;
    } else if (ch == ':') {
      inSub = true;
    } else if (ch >= '0' && ch <= '9' && !inSub) {
      params.back() = params.back() * 10 + static_cast<uint32_t>(ch - '0');
    }
  }
  return params;
}

// CSI 27 ; m ; c ~ (modifyOtherKeys) and CSI c ; m u (the "CSI u" form).
DecodedKey ModifiedTypingKey(std::string_view params, char final, size_t length) {
  std::vector<uint32_t> p = Parameters(params);
  uint32_t codepoint = 0;
  uint32_t m = 1;
  if (final == '~' && p.size() == 3 && p[0] == 27) {
    m = p[1];
    codepoint = p[2];
  } else if (final == 'u' && (p.size() == 1 || p.size() == 2)) {
    codepoint = p[0];
    m = p.size() == 2 ? p[1] : 1;
  } else {
    return {length, false, {0, 0}};
  }
  if (m < 1) {
    m = 1;
  }
  return TypingKeyWithModifiers(codepoint, static_cast<uint8_t>((m - 1) & 7), length);
}

// ESC [ ... : a control sequence the table does not know.
DecodedKey ControlSequence(std::string_view bytes, bool final) {
  // A mouse report in the old encoding: three bytes of any value follow.
  if (bytes[2] == 'M') {
    constexpr size_t kOldMouseReport = 6;
    if (bytes.size() >= kOldMouseReport || final) {
      return {std::min(bytes.size(), kOldMouseReport), false, {0, 0}};
    }
    return {};
  }
  for (size_t i = 2; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x40 && b <= 0x7E) {
      return ModifiedTypingKey(bytes.substr(2, i - 2), static_cast<char>(b), i + 1);
    }
    if (b < 0x20 || b > 0x3F) {
      return {i, false, {0, 0}};  // broken off: drop what came so far
    }
  }
  if (!final) {
    return {};
  }
  return {bytes.size(), false, {0, 0}};
}

DecodedKey EscapeSequence(const KeyTable& table, std::string_view bytes, bool final) {
  if (bytes.size() == 1) {
    return final ? DecodedKey{1, true, kEscKey} : DecodedKey{};
  }
  for (size_t n = std::min(bytes.size(), table.longest); n >= 2; --n) {
    if (const KeySequence* s = FindExact(table, bytes.substr(0, n))) {
      return {n, true, s->key};
    }
  }
  if (!final && IsProperPrefixOfSome(table, bytes)) {
    return {};
  }
  if (bytes[1] == '[' && (bytes.size() > 2 || !final)) {
    return ControlSequence(bytes, final);
  }
  if (bytes[1] == 'O' && bytes.size() >= 3) {
    return {3, false, {0, 0}};
  }
  if (bytes[1] == 'O' && !final) {
    return {};
  }
  // Esc typed twice in quick succession is two Esc keys, not Alt-Esc.
  BiosKey alt = PcAltKeyForCode(static_cast<uint8_t>(bytes[1]));
  if (bytes[1] != kEsc && (alt.code != 0 || alt.scan != 0)) {
    return {2, true, alt};
  }
  return {1, true, kEscKey};
}

// Alt with the character whose eighth bit a terminal set: the PC's Alt
// pair, or no key where the PC has none.
DecodedKey MetaCharacter(uint32_t character, size_t length) {
  BiosKey alt = PcAltKeyForCode(static_cast<uint8_t>(character & 0x7F));
  return {length, alt.code != 0 || alt.scan != 0, alt};
}

DecodedKey Utf8Character(const KeyTable& table, std::string_view bytes, bool final) {
  auto lead = static_cast<uint8_t>(bytes[0]);
  Utf8Decoded decoded = DecodeUtf8(bytes);
  if (decoded.status == Utf8Status::kIncomplete && !final) {
    return {};
  }
  size_t length = decoded.length;
  if (decoded.status != Utf8Status::kComplete) {
    // A byte that starts no character is, from a terminal whose Alt sets the
    // eighth bit outside UTF-8, Alt with the character.
    if (table.metaSetsEighthBit) {
      return lead >= 0xA0 ? MetaCharacter(lead, 1) : DecodedKey{1, false, {0, 0}};
    }
    return {length, false, {0, 0}};
  }
  char32_t codepoint = decoded.character;
  if (table.metaSetsEighthBit && codepoint >= 0xA0 && codepoint <= 0xFF) {
    return MetaCharacter(codepoint, length);
  }
  int code = Cp437UpperFromUnicode(codepoint);
  if (code < 0) {
    return {length, false, {0, 0}};
  }
  return {length, true, {static_cast<uint8_t>(code), 0}};
}

bool SameKey(BiosKey a, BiosKey b) {
  return a.code == b.code && a.scan == b.scan;
}

}  // namespace

KeyTable BuildKeyTable(KeyCapabilityLookup lookup) {
  std::map<std::string, BiosKey> sequences;
  AddBuiltInSequences(sequences);
  if (lookup != nullptr) {
    AddDescriptionSequences(sequences, lookup);
  }
  KeyTable table;
  for (const auto& [bytes, key] : sequences) {
    table.sequences.push_back({bytes, key});
    table.longest = std::max(table.longest, bytes.size());
  }
  return table;
}

DecodedKey DecodeKey(const KeyTable& table, std::string_view bytes, bool final) {
  auto first = static_cast<uint8_t>(bytes[0]);
  if (first == kEsc) {
    return EscapeSequence(table, bytes, final);
  }
  if (first == 0x7F || first == 0x08) {
    return {1, true, kBackspace};
  }
  if (first >= 0x80) {
    return Utf8Character(table, bytes, final);
  }
  return {1, true, PcKeyForCode(first)};
}

std::string EncodeKey(const KeyTable& table, BiosKey key) {
  std::string out;
  if (SameKey(key, kBackspace)) {
    return "\x7f";
  }
  if (key.code >= 0x80) {
    AppendUtf8(out, Cp437ToUnicode(key.code));
    return out;
  }
  if (key.code != 0) {
    return std::string(1, static_cast<char>(key.code));
  }
  for (const KeySequence& s : table.sequences) {
    if (SameKey(s.key, key) && (out.empty() || s.bytes.size() < out.size())) {
      out = s.bytes;
    }
  }
  if (!out.empty()) {
    return out;
  }
  // Alt with a typing key: ESC and the character the key types unshifted.
  if (uint8_t c = PcAltKeyCharacter(key); c != 0) {
    return std::string(1, kEsc) + static_cast<char>(c);
  }
  return out;
}
