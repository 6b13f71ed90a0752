// The host terminal's modes: the questions, the replies, the sequences that
// give the modes back.
#include "platform/console/terminal_modes.h"
#include "platform/text/split.h"

#include <cstring>
#include <string_view>

namespace {

struct ModeInfo {
  int number;
  // Given where the terminal did not report the mode: -1 nothing (the
  // program never changes it), else the usual default.
  int8_t fallback;
};

constexpr ModeInfo kModes[kDecModeCount] = {
    {1, -1},   {66, -1},  {7, 1},    {12, -1},  {25, 1},   {1000, 0}, {1002, 0},
    {1003, 0}, {1004, 0}, {1005, 0}, {1006, 0}, {1015, 0}, {1036, 0}, {2004, 0},
};

int ModeIndex(int number) {
  for (int i = 0; i < kDecModeCount; ++i) {
    if (kModes[i].number == number) {
      return i;
    }
  }
  return -1;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first `count` numbers of a parameter string; missing ones are 0.
void Numbers(std::string_view params, int* out, int count) {
  for (int i = 0; i < count; ++i) {
    out[i] = 0;
  }
  int n = 0;
  for (char c : params) {
    if (c == ';' || c == ':') {
      if (++n == count) {
        return;
      }
    } else if (IsDigit(c) && out[n] < 100000) {
      out[n] = out[n] * 10 + (c - '0');
    }
  }
}

enum class Match { kNone, kPartial, kComplete };

// The cell size report: ESC [ 6 ; height ; width t.
Match MatchCellSizeReply(std::string_view s, size_t* length, FoundModes& found) {
  size_t i = 3;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ';') && i < 32) {
    ++i;
  }
  if (i >= s.size()) {
    return i >= 32 ? Match::kNone : Match::kPartial;
  }
  if (s[i] != 't' || s[3] != ';') {
    return Match::kNone;
  }
  int v[2];
  Numbers(s.substr(4, i - 4), v, 2);
  found.cellHeight = v[0];
  found.cellWidth = v[1];
  *length = i + 1;
  return Match::kComplete;
}

// Whether the device attributes parameters list `attribute`.
bool Lists(std::string_view params, std::string_view attribute) {
  for (const std::string& listed : SplitText(params, ";")) {
    if (listed == attribute) {
      return true;
    }
  }
  return false;
}

// A control sequence reply: ESC [ marker parameters [$] final.
Match MatchCsiReply(std::string_view s, size_t* length, FoundModes& found) {
  if (s.size() < 3) {
    return Match::kPartial;
  }
  char marker = s[2];
  if (marker == '6') {
    return MatchCellSizeReply(s, length, found);
  }
  if (marker != '?' && marker != '>') {
    return Match::kNone;
  }
  size_t i = 3;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ';') && i < 64) {
    ++i;
  }
  bool dollar = i < s.size() && s[i] == '$';
  if (dollar) {
    ++i;
  }
  if (i >= s.size()) {
    return i >= 64 ? Match::kNone : Match::kPartial;
  }
  char final = s[i];
  std::string_view params = s.substr(3, i - 3 - (dollar ? 1 : 0));
  int v[2];
  Numbers(params, v, 2);
  if (marker == '?' && dollar && final == 'y') {
    int index = ModeIndex(v[0]);
    int value = v[1] == 1 || v[1] == 3 ? 1 : v[1] == 2 || v[1] == 4 ? 0 : -1;
    if (v[0] == 1036 && found.answered) {
      found.metaEscapeTaken = value;  // MetaModeQuery's, not the mode as found
    } else if (v[0] == 1034) {
      found.eightBitMeta = value;
    } else if (index >= 0) {
      found.dec[index] = static_cast<int8_t>(value);
    }
  } else if (!dollar && final == 'c') {
    found.laterAnswered = found.laterAnswered || (found.answered && marker == '?');
    found.answered = found.answered || marker == '?';
    found.sixels = found.sixels || (marker == '?' && Lists(params, "4"));
  } else if (marker == '>' && !dollar && final == 'm' && v[0] == 4) {
    found.modifyOtherKeys = v[1];
  } else if (marker == '?' && !dollar && final == 'u') {
    found.keyboardFlags = v[0];
  } else if (marker == '?' && !dollar && final == 'R' && v[0] > 0 && v[1] > 0) {
    found.cursorRow = v[0];
    found.cursorColumn = v[1];
  } else {
    return Match::kNone;
  }
  *length = i + 1;
  return Match::kComplete;
}

// A status string reply: ESC P digit $ r body ESC backslash.
Match MatchStatusReply(std::string_view s, size_t* length, FoundModes& found) {
  constexpr std::string_view kIntro = "$r";
  if (s.size() < 5) {
    std::string_view seen = s.substr(2);
    bool prefix = seen.empty() || (IsDigit(seen[0]) && kIntro.starts_with(seen.substr(1)));
    return prefix ? Match::kPartial : Match::kNone;
  }
  if (!IsDigit(s[2]) || s.substr(3, 2) != kIntro) {
    return Match::kNone;
  }
  size_t end = s.find("\x1b\\", 5);
  if (end == std::string_view::npos) {
    return s.size() < 80 ? Match::kPartial : Match::kNone;
  }
  std::string_view body = s.substr(5, end - 5);
  for (char c : body.substr(0, body.empty() ? 0 : body.size() - 1)) {
    if (!IsDigit(c) && c != ';' && c != ':' && c != ' ') {
      return Match::kNone;
    }
  }
  int v[2];
  Numbers(body, v, 2);
  // The reply's digit says whether the request was valid, and some terminals
  // have had it inverted: a well-formed body is what counts.
  if (body.size() >= 4 && body.ends_with("r") && v[0] > 0 && v[1] >= v[0]) {
    found.scrollTop = v[0];
    found.scrollBottom = v[1];
  } else if (body.size() >= 3 && body.ends_with(" q") && IsDigit(body[0])) {
    found.cursorStyle = v[0];
  } else if (body.ends_with("m") && body.find(' ') == std::string_view::npos) {
    found.penKnown = true;
    found.pen = std::string(body.substr(0, body.size() - 1));
  } else if (!body.empty()) {
    return Match::kNone;
  }
  *length = end + 2;
  return Match::kComplete;
}

Match MatchReply(std::string_view s, size_t* length, FoundModes& found) {
  if (s.size() < 2) {
    return Match::kPartial;
  }
  if (s[1] == '[') {
    return MatchCsiReply(s, length, found);
  }
  if (s[1] == 'P') {
    return MatchStatusReply(s, length, found);
  }
  return Match::kNone;
}

// Takes the complete replies out of `input`; `unfinished` (when given) is
// where the first reply still unfinished starts (npos when none is). A reply
// runs to the end of the input while it is unfinished, so the bytes before a
// complete one never start one.
bool TakeReplies(std::string& input, FoundModes& found, size_t* unfinished) {
  bool took = false;
  size_t at = 0;
  while ((at = input.find('\x1b', at)) != std::string::npos) {
    size_t length = 0;
    Match m = MatchReply(std::string_view(input).substr(at), &length, found);
    if (m == Match::kComplete) {
      input.erase(at, length);
      took = true;
      continue;
    }
    if (m == Match::kPartial && unfinished != nullptr && *unfinished == std::string::npos) {
      *unfinished = at;
    }
    ++at;
  }
  return took;
}

void AppendMode(std::string& out, int index, bool on) {
  out += "\x1b[?" + std::to_string(kModes[index].number) + (on ? "h" : "l");
}

std::string Csi(int value, const char* final) {
  return "\x1b[" + std::to_string(value) + final;
}

}  // namespace

FoundModes::FoundModes() {
  std::memset(dec, -1, sizeof dec);
}

std::string TerminalModesQuery() {
  std::string q;
  for (const ModeInfo& m : kModes) {
    q += "\x1b[?" + std::to_string(m.number) + "$p";
  }
  q += "\x1bP$qr\x1b\\";
  q += "\x1bP$q q\x1b\\";
  q += "\x1bP$qm\x1b\\";
  // The form with the private marker: the plain report looks like a key
  // (Shift-F3 is ESC [ 1 ; 2 R).
  q += "\x1b[?6n";
  // After the rendition and the cursor: a terminal that knows neither
  // question may take the first for an underline and the second for a
  // cursor restore.
  q += "\x1b[?4m";  // modifyOtherKeys
  q += "\x1b[?u";   // the CSI u protocol's flags
  // For pictures: the size of a cell in pixels, and sixels among the device
  // attributes.
  q += "\x1b[16t";
  q += "\x1b[c";
  return q;
}

bool TakeTerminalReplies(std::string& input, FoundModes& found) {
  return TakeReplies(input, found, nullptr);
}

bool TakeTerminalRepliesFromRead(std::string& held, std::string_view read, std::string& keys,
                                 FoundModes& found) {
  std::string input = std::move(held);
  input += read;
  size_t unfinished = std::string::npos;
  bool took = TakeReplies(input, found, &unfinished);
  keys.append(input, 0, unfinished);
  held = unfinished == std::string::npos ? std::string() : input.substr(unfinished);
  return took;
}

bool HeldReplyMayBeKey(std::string_view held) {
  return held.size() < 3 || held == "\x1b[6" || (held[1] == 'P' && held.size() == 3);
}

std::string TerminalTakeSequence() {
  return "\x1b[?1036h";
}

std::string MetaModeQuery() {
  return "\x1b[?1036$p\x1b[?1034$p\x1b[c";
}

bool MetaSetsEighthBit(const FoundModes& found) {
  return found.eightBitMeta == 1 && found.metaEscapeTaken == 0;
}

std::string ExtendedKeysOnSequence(const FoundModes& found) {
  std::string out;
  if (found.modifyOtherKeys < 2) {
    out += "\x1b[>4;2m";
  }
  if (found.keyboardFlags >= 0) {
    // Pushed, so that taking it off again gives back whatever was there.
    out += "\x1b[>1u";
  }
  return out;
}

std::string ExtendedKeysOffSequence(const FoundModes& found) {
  std::string out;
  if (found.keyboardFlags >= 0) {
    out += "\x1b[<u";
  }
  if (found.modifyOtherKeys >= 2) {
    return out;
  }
  // Without a reported level, the terminal's own configured one.
  out += found.modifyOtherKeys < 0 ? std::string("\x1b[>4m")
                                   : "\x1b[>4;" + std::to_string(found.modifyOtherKeys) + "m";
  return out;
}

std::string TerminalRestoreBeforeLeave(const FoundModes& found) {
  bool whole = found.scrollTop < 0 ||
               (found.scrollTop == 1 && (found.rows <= 0 || found.scrollBottom >= found.rows));
  if (whole) {
    return "\x1b[r";
  }
  return "\x1b[" + std::to_string(found.scrollTop) + ";" + std::to_string(found.scrollBottom) + "r";
}

std::string TerminalRestoreAfterLeave(const FoundModes& found) {
  std::string out;
  // The style first: it also sets the blinking, which the mode then decides.
  if (found.cursorStyle >= 0) {
    out += Csi(found.cursorStyle, " q");
  }
  // Modes off before modes on: of the mouse modes only one can be in force,
  // the last one set.
  for (bool on : {false, true}) {
    for (int i = 0; i < kDecModeCount; ++i) {
      int value = found.dec[i] >= 0 ? found.dec[i] : kModes[i].fallback;
      if (value < 0 || (value == 1) != on) {
        continue;
      }
      if (static_cast<DecMode>(i) == DecMode::kKeypad) {
        // The keypad's own sequences are what every terminal knows.
        out += on ? "\x1b=" : "\x1b>";
      } else {
        AppendMode(out, i, on);
      }
    }
  }
  if (found.cursorRow > 0) {
    out +=
        "\x1b[" + std::to_string(found.cursorRow) + ";" + std::to_string(found.cursorColumn) + "H";
  }
  out += found.penKnown && !found.pen.empty() && found.pen != "0" ? "\x1b[0;" + found.pen + "m"
                                                                  : std::string("\x1b[m");
  return out;
}
