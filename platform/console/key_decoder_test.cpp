#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* bytes;
  BiosKey key;
};

// What xterm (normal cursor mode) and tmux send for every key the programs
// use, from the terminal side; both agree on these.
const Case kCommonSequences[] = {
    {"a", {'a', 0x1E}},
    {"Z", {'Z', 0x2C}},
    {"7", {'7', 0x08}},
    {"/", {'/', 0x35}},
    {";", {';', 0x27}},
    {" ", {' ', 0x39}},
    {"\x02", {0x02, 0x30}},
    {"\x0a", {0x0A, 0x24}},
    {"\x10", {0x10, 0x19}},
    {"\x18", {0x18, 0x2D}},
    {"\x03", {0x03, 0x2E}},
    {"\x13", {0x13, 0x1F}},
    {"\x1a", {0x1A, 0x2C}},
    {"\r", {0x0D, 0x1C}},
    {"\t", {0x09, 0x0F}},
    {"\x7f", {0x08, 0x0E}},
    {"\x08", {0x08, 0x0E}},
    {"\x1b[Z", {0, 0x0F}},
    {"\x1b"
     "a",
     {0, 0x1E}},
    {"\x1b"
     "x",
     {0, 0x2D}},
    {"\x1bQ", {0, 0x10}},
    {"\x1bOP", {0, 0x3B}},
    {"\x1bOS", {0, 0x3E}},
    {"\x1b[15~", {0, 0x3F}},
    {"\x1b[21~", {0, 0x44}},
    {"\x1b[1;2P", {0, 0x54}},
    {"\x1b[21;2~", {0, 0x5D}},
    {"\x1b[1;5P", {0, 0x5E}},
    {"\x1b[21;5~", {0, 0x67}},
    {"\x1b[1;3P", {0, 0x68}},
    {"\x1b[17;3~", {0, 0x6D}},
    {"\x1b[21;3~", {0, 0x71}},
    {"\x1b[A", {0, 0x48}},
    {"\x1b[B", {0, 0x50}},
    {"\x1b[D", {0, 0x4B}},
    {"\x1b[C", {0, 0x4D}},
    {"\x1bOA", {0, 0x48}},
    {"\x1b[5~", {0, 0x49}},
    {"\x1b[6~", {0, 0x51}},
    {"\x1b[2~", {0, 0x52}},
    {"\x1b[3~", {0, 0x53}},
    {"\x1b[1;5D", {0, 0x73}},
    {"\x1b[1;5C", {0, 0x74}},
    {"\x1b[1;5H", {0, 0x77}},
    {"\x1b[1;5F", {0, 0x75}},
    {"\x1b[5;5~", {0, 0x84}},
    {"\x1b[6;5~", {0, 0x76}},
    {"\xc3\xa9", {0x82, 0}},
    {"\xe2\x95\x94", {0xC9, 0}},
};

// Home and End: xterm sends CSI H / CSI F (or SS3 in keypad mode), tmux
// CSI 1 ~ / CSI 4 ~. Each must be known under either description, since
// TERM=xterm-256color inside tmux is common.
const Case kHomeEndSequences[] = {
    {"\x1b[H", {0, 0x47}}, {"\x1bOH", {0, 0x47}}, {"\x1b[1~", {0, 0x47}},
    {"\x1b[F", {0, 0x4F}}, {"\x1bOF", {0, 0x4F}}, {"\x1b[4~", {0, 0x4F}},
};

// What the Linux console sends with the keymaps distributions load: F1-F5
// and the shifted function keys in its own numbering (Shift-F1 is the F13 of
// an enhanced keyboard; Shift-F9, Shift-F10 and Ctrl- or Alt-F keys send
// nothing, and Ctrl-arrows send what the arrows do).
const Case kLinuxSequences[] = {
    {"\x1b[[A", {0, 0x3B}},
    {"\x1b[[B", {0, 0x3C}},
    {"\x1b[[C", {0, 0x3D}},
    {"\x1b[[D", {0, 0x3E}},
    {"\x1b[[E", {0, 0x3F}},
    {"\x1b[17~", {0, 0x40}},
    {"\x1b[21~", {0, 0x44}},
    {"\x1b[23~", {0, 0x85}},
    {"\x1b[24~", {0, 0x86}},
    {"\x1b[25~", {0, 0x54}},
    {"\x1b[26~", {0, 0x55}},
    {"\x1b[28~", {0, 0x56}},
    {"\x1b[29~", {0, 0x57}},
    {"\x1b[31~", {0, 0x58}},
    {"\x1b[32~", {0, 0x59}},
    {"\x1b[33~", {0, 0x5A}},
    {"\x1b[34~", {0, 0x5B}},
    {"\x1b[A", {0, 0x48}},
    {"\x1b[B", {0, 0x50}},
    {"\x1b[D", {0, 0x4B}},
    {"\x1b[C", {0, 0x4D}},
    {"\x1b[1~", {0, 0x47}},
    {"\x1b[4~", {0, 0x4F}},
    {"\x1b[5~", {0, 0x49}},
    {"\x1b[6~", {0, 0x51}},
    {"\x1b[2~", {0, 0x52}},
    {"\x1b[3~", {0, 0x53}},
    {"\x1b\t", {0, 0x0F}},
    {"\x7f", {0x08, 0x0E}},
    {"\x1b"
     "a",
     {0, 0x1E}},
    {"\x18", {0x18, 0x2D}},
    {"\r", {0x0D, 0x1C}},
    {"\t", {0x09, 0x0F}},
};

// rxvt numbers the shifted function keys on from F10, as the VT220 did.
const Case kVt220Sequences[] = {
    {"\x1b[23~", {0, 0x54}},
    {"\x1b[25~", {0, 0x56}},
    {"\x1b[34~", {0, 0x5D}},
};

// Reports of modified typing keys (modifyOtherKeys and the CSI u form).
const Case kModifiedTypingKeys[] = {
    {"\x1b[27;5;105~", {0x09, 0x17}}, {"\x1b[27;5;109~", {0x0D, 0x32}},
    {"\x1b[105;5u", {0x09, 0x17}},    {"\x1b[109;5u", {0x0D, 0x32}},
    {"\x1b[27;5;98~", {0x02, 0x30}},  {"\x1b[97;3u", {0, 0x1E}},
    {"\x1b[97;6u", {0x01, 0x1E}},     {"\x1b[27u", {0x1B, 0x01}},
    {"\x1b[27;2;9~", {0, 0x0F}},      {"\x1b[9;5u", {0, 0x94}},
    {"\x1b[13;5u", {0x0A, 0x1C}},     {"\x1b[27;3;49~", {0, 0x78}},
    {"\x1b[97;2u", {'A', 0x1E}},      {"\x1b[127;3u", {0, 0x0E}},
};

void ExpectWholeKey(const KeyTable& table, const Case& c, const std::string& where) {
  std::string bytes = c.bytes;
  DecodedKey d = DecodeKey(table, bytes, false);
  EXPECT_EQ(d.length, bytes.size()) << where;
  EXPECT_TRUE(d.hasKey) << where;
  EXPECT_EQ(d.key.code, c.key.code) << where;
  EXPECT_EQ(d.key.scan, c.key.scan) << where;
  // Every proper prefix of a sequence waits for the rest rather than
  // decoding to something else (the Esc delay would then report it).
  for (size_t n = 1; n < bytes.size() && bytes[0] == '\x1b'; ++n) {
    EXPECT_EQ(DecodeKey(table, bytes.substr(0, n), false).length, 0u)
        << where << " prefix of " << n << " bytes";
  }
}

template <size_t N>
void ExpectAll(const KeyTable& table, const Case (&cases)[N], const char* term) {
  for (const Case& c : cases) {
    std::string printable;
    for (const char* p = c.bytes; *p != '\0'; ++p) {
      printable += *p == '\x1b' ? std::string("ESC") : std::string(1, *p);
    }
    ExpectWholeKey(table, c, std::string(term) + " " + printable);
  }
}

TEST(KeyDecoderTest, DecodesWhatTheTerminalsSend) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color"}) {
    KeyTable table = KeyTableForTerminalType(term);
    ExpectAll(table, kCommonSequences, term);
    ExpectAll(table, kHomeEndSequences, term);
    ExpectAll(table, kModifiedTypingKeys, term);
  }
  ExpectAll(KeyTableForTerminalType("linux"), kLinuxSequences, "linux");
  ExpectAll(KeyTableForTerminalType("rxvt"), kVt220Sequences, "rxvt");
}

TEST(KeyDecoderTest, EscAloneWaitsUntilTheDelayRunsOut) {
  KeyTable table = KeyTableForTerminalType("xterm-256color");
  struct {
    const char* bytes;
    bool final;
    size_t length;
    BiosKey key;
  } const cases[] = {
      {"\x1b", false, 0, {}},
      {"\x1b", true, 1, {0x1B, 0x01}},
      {"\x1b\x1b", false, 1, {0x1B, 0x01}},  // Esc twice: the first is plain Esc
      {"\x1b[", false, 0, {}},
      {"\x1b[", true, 2, {0, 0x1A}},  // Esc then '[' typed fast: Alt-[
      {"\x1bO", true, 2, {0, 0x18}},
      {"\x1b[1;5", false, 0, {}},
      {"\x1b[A\x1b[B", false, 3, {0, 0x48}},
      {"\x1b\r", false, 2, {0, 0x1C}},
  };
  for (const auto& c : cases) {
    DecodedKey d = DecodeKey(table, c.bytes, c.final);
    EXPECT_EQ(d.length, c.length) << c.bytes + 1 << " final " << c.final;
    if (c.length > 0) {
      EXPECT_EQ(d.key.code, c.key.code) << c.bytes + 1;
      EXPECT_EQ(d.key.scan, c.key.scan) << c.bytes + 1;
    }
  }
}

TEST(KeyDecoderTest, BytesOfNoKeyAreDroppedWhole) {
  KeyTable table = KeyTableForTerminalType("xterm-256color");
  struct {
    const char* bytes;
    bool final;
    size_t length;
  } const cases[] = {
      {"\x1b[57399u", false, 8},   // a key the PC has not
      {"\x1b[1;9A", false, 6},     // Meta, which the PC has not
      {"\x1bOx", false, 3},        // keypad in application mode
      {"\xe2\x82\xac", false, 3},  // euro sign, outside code page 437
      {"\xc3", false, 0},          // an unfinished character waits
      {"\xc3", true, 1},
      {"\xa9", false, 1},            // a lone continuation byte
      {"\x1b[<0;10;5M", false, 10},  // mouse reports, either encoding
      {"\x1b[M !!", false, 6},
      {"\x1b[M ", false, 0},
      {"\x1b[200~", false, 6},  // a paste's start
  };
  for (const auto& c : cases) {
    DecodedKey d = DecodeKey(table, c.bytes, c.final);
    EXPECT_EQ(d.length, c.length) << c.bytes + 1;
    EXPECT_FALSE(d.hasKey) << c.bytes + 1;
  }
}

TEST(KeyDecoderTest, AltKeysEncodeAsEscAndTheUnshiftedCharacter) {
  KeyTable table = KeyTableForTerminalType("xterm-256color");
  const struct {
    BiosKey key;
    const char* bytes;
  } cases[] = {
      {{0, 0x1E},
       "\x1b"
       "a"},
      {{0, 0x27}, "\x1b;"},
      {{0, 0x28}, "\x1b'"},
      {{0, 0x1A}, "\x1b["},
      {{0, 0x02}, "\x1b!"},  // Alt-1 has a code of its own: this is Alt with '!'
      {{0, 0x78},
       "\x1b"
       "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeKey(table, c.key), c.bytes) << int(c.key.scan);
  }
}

TEST(KeyDecoderTest, EncodedKeysDecodeToThemselves) {
  KeyTable table = KeyTableForTerminalType("tmux-256color");
  const BiosKey keys[] = {{'a', 0x1E}, {0x08, 0x0E}, {0x0D, 0x1C}, {0x1B, 0x01}, {0, 0x3B},
                          {0, 0x71},   {0, 0x77},    {0, 0x84},    {0, 0x0F},    {0, 0x2D},
                          {0, 0x78},   {0x82, 0},    {0x03, 0x2E}, {0, 0x53}};
  for (BiosKey k : keys) {
    std::string bytes = EncodeKey(table, k);
    ASSERT_FALSE(bytes.empty()) << int(k.code) << "/" << int(k.scan);
    DecodedKey d = DecodeKey(table, bytes, true);
    EXPECT_EQ(d.length, bytes.size());
    EXPECT_EQ(d.key.code, k.code) << int(k.code) << "/" << int(k.scan);
    EXPECT_EQ(d.key.scan, k.scan) << int(k.code) << "/" << int(k.scan);
  }
}

}  // namespace

// A terminal whose Alt sets the eighth bit (and said so) sends Alt-A as the
// accented letter or the bare byte: that is the Alt key, not a letter of
// code page 437; without its word the letters stay letters.
TEST(KeyDecoderTest, AltThatSetsTheEighthBitIsTheAltKeyOnTheTerminalsWord) {
  KeyTable table = KeyTableForTerminalType("xterm-256color");
  struct {
    const char* bytes;
    bool final;
    size_t length;
    bool hasKey;
    BiosKey key;
  } const cases[] = {
      {"\xC3\xA1", false, 2, true, {0, 0x1E}},  // Alt-a, UTF-8
      {"\xC3\x81", false, 2, true, {0, 0x1E}},  // Alt-A
      {"\xC3\xAD", false, 2, true, {0, 0x32}},  // Alt-m
      {"\xC3\xB5", false, 2, true, {0, 0x16}},  // Alt-u
      {"\xC3\xB8", false, 2, true, {0, 0x2D}},  // Alt-x
      {"\xC2\xB1", false, 2, true, {0, 0x78}},  // Alt-1
      {"\xC3\xBB", false, 2, true, {0, 0x1A}},  // Alt-{, the key of [
      {"\xE1x", false, 1, true, {0, 0x1E}},     // the bare byte, then a key
      {"\xF5", true, 1, true, {0, 0x16}},
      {"\xE1", false, 0, false, {}},          // may still become a character
      {"\xE2\x82\xAC", false, 3, false, {}},  // beyond U+00FF: no Alt form
  };
  table.metaSetsEighthBit = true;
  for (const auto& c : cases) {
    DecodedKey d = DecodeKey(table, c.bytes, c.final);
    EXPECT_EQ(d.length, c.length) << c.bytes;
    EXPECT_EQ(d.hasKey, c.hasKey) << c.bytes;
    if (c.hasKey) {
      EXPECT_EQ(d.key.code, c.key.code) << c.bytes;
      EXPECT_EQ(d.key.scan, c.key.scan) << c.bytes;
    }
  }
  table.metaSetsEighthBit = false;
  DecodedKey letter = DecodeKey(table, "\xC3\xA1", false);
  EXPECT_TRUE(letter.hasKey);
  EXPECT_EQ(letter.key.code, 0xA0);  // a-acute in code page 437
}
