#include "platform/console/sgr_compactor.h"

#include <algorithm>

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxParameters = 16;

bool InRange(char c, int low, int high) {
  auto b = static_cast<unsigned char>(c);
  return b >= low && b <= high;
}

// The length of the escape sequence at bytes[at] (an ESC); 0 when it is cut
// off by the end. A malformed sequence ends before the byte that breaks it.
size_t SequenceLength(std::string_view bytes, size_t at) {
  size_t i = at + 1;
  if (i >= bytes.size()) {
    return 0;
  }
  char kind = bytes[i++];
  if (kind == '[') {
    while (i < bytes.size() && InRange(bytes[i], 0x20, 0x3F)) {
      ++i;
    }
    if (i >= bytes.size()) {
      return 0;
    }
    return i - at + (InRange(bytes[i], 0x40, 0x7E) ? 1 : 0);
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    // A string, ended by BEL or ST.
    for (; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') {
        return i + 1 - at;
      }
      if (bytes[i] == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '\\') {
        return i + 2 - at;
      }
    }
    return 0;
  }
  if (InRange(kind, 0x20, 0x2F)) {
    while (i < bytes.size() && InRange(bytes[i], 0x20, 0x2F)) {
      ++i;
    }
    if (i >= bytes.size()) {
      return 0;
    }
    return i - at + (InRange(bytes[i], 0x30, 0x7E) ? 1 : 0);
  }
  return 2;
}

// An SGR sequence of plain numeric parameters; `parameters` gets them.
bool IsSgr(std::string_view sequence, std::string_view* parameters) {
  if (sequence.size() < 3 || sequence[1] != '[' || sequence.back() != 'm') {
    return false;
  }
  std::string_view inner = sequence.substr(2, sequence.size() - 3);
  if (!std::all_of(inner.begin(), inner.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ';'; })) {
    return false;
  }
  *parameters = inner;
  return true;
}

bool IsReset(std::string_view parameters) {
  std::string_view first = parameters.substr(0, parameters.find(';'));
  return std::all_of(first.begin(), first.end(), [](char c) { return c == '0'; });
}

// Fonts 10-12: a reset leaves them as they are on the Linux console.
bool SelectsFont(std::string_view parameters) {
  while (!parameters.empty()) {
    std::string_view one = parameters.substr(0, parameters.find(';'));
    if (one == "10" || one == "11" || one == "12") {
      return true;
    }
    parameters.remove_prefix(std::min(parameters.size(), one.size() + 1));
  }
  return false;
}

size_t ParameterCount(std::string_view parameters) {
  return static_cast<size_t>(std::count(parameters.begin(), parameters.end(), ';')) + 1;
}

bool IsDesignation(std::string_view sequence) {
  return sequence.size() == 3 && (sequence[1] == '(' || sequence[1] == ')');
}

// An SGR sequence not yet written, and a designation that came after it.
struct Held {
  bool sgr = false;
  std::string parameters;
  std::string designation;
};

void Release(Held& held, std::string& out) {
  if (held.sgr) {
    out += kEsc;
    out += '[';
    out += held.parameters;
    out += 'm';
  }
  out += held.designation;
  held = Held{};
}

void TakeSgr(Held& held, std::string_view parameters, std::string& out) {
  if (held.sgr && IsReset(parameters) && !SelectsFont(held.parameters)) {
    // Nothing was shown in the held attributes: the reset undoes them.
    out += held.designation;
    held.designation.clear();
    held.parameters = parameters;
    return;
  }
  if (held.sgr && held.designation.empty() &&
      ParameterCount(held.parameters) + ParameterCount(parameters) <= kMaxParameters) {
    // An empty list means 0, which a joined list must spell out.
    if (held.parameters.empty()) {
      held.parameters = "0";
    }
    held.parameters += ';';
    held.parameters += parameters.empty() ? std::string_view("0") : parameters;
    return;
  }
  Release(held, out);
  held.sgr = true;
  held.parameters = parameters;
}

}  // namespace

std::string CompactSgr(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  Held held;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEsc) {
      Release(held, out);
      out += bytes[i++];
      continue;
    }
    size_t length = SequenceLength(bytes, i);
    if (length == 0) {
      Release(held, out);
      out += bytes.substr(i);
      break;
    }
    std::string_view sequence = bytes.substr(i, length);
    std::string_view parameters;
    if (IsSgr(sequence, &parameters)) {
      TakeSgr(held, parameters, out);
    } else if (held.sgr && held.designation.empty() && IsDesignation(sequence)) {
      held.designation = sequence;
    } else {
      Release(held, out);
      out += sequence;
    }
    i += length;
  }
  Release(held, out);
  return out;
}
