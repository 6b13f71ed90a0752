// Bounded texts: the counted strings every unit works with.
//
// Text<Max> holds 0..Max eight-bit characters (code page 437, Max <= 255). Every
// assignment and every join cuts the result to the declared maximum, silently,
// the way a counted string of that size behaves. Positions are 1-based where an
// operation takes a position; view() gives the characters for ordinary C++ use.
//
// PackedText<Max> is the fixed byte layout of such a text inside a record whose
// layout is a contract (the configuration block): one length byte followed by
// exactly Max character bytes, no padding. Its size is checked at compile time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int Max>
class Text {
  static_assert(Max >= 1 && Max <= 255, "a counted string holds at most 255 characters");

 public:
  static constexpr int kMax = Max;

  constexpr Text() = default;
  Text(std::string_view s) { assign(s); }
  Text(const char* s) { assign(std::string_view(s)); }
  template <int Other>
  Text(const Text<Other>& other) {
    assign(other.view());
  }

  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Text& operator=(const char* s) {
    assign(std::string_view(s));
    return *this;
  }
  template <int Other>
  Text& operator=(const Text<Other>& other) {
    assign(other.view());
    return *this;
  }

  // The bound restates the invariant length_ <= Max for the compiler, which
  // cannot see it through joins of texts of different sizes.
  std::string_view view() const { return std::string_view(chars_, std::min<int>(length_, Max)); }
  std::string str() const { return std::string(view()); }
  int length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return chars_; }

  // 1-based access, as the counted-string algorithms are written.
  char at(int pos) const { return chars_[pos - 1]; }
  uint8_t byteAt(int pos) const { return static_cast<uint8_t>(chars_[pos - 1]); }
  void setAt(int pos, char c) { chars_[pos - 1] = c; }

  void clear() { length_ = 0; }
  // Appends, cutting at the maximum.
  Text& operator+=(std::string_view s) {
    int n = std::min<int>(static_cast<int>(s.size()), Max - length_);
    if (n <= 0)
      return *this;
    std::memcpy(chars_ + length_, s.data(), n);
    length_ = static_cast<uint8_t>(length_ + n);
    return *this;
  }
  Text& operator+=(char c) { return *this += std::string_view(&c, 1); }
  template <int Other>
  Text& operator+=(const Text<Other>& other) {
    return *this += other.view();
  }
  // Keeps the first n characters (n larger than the length changes nothing).
  void truncate(int n) {
    if (n < length_)
      length_ = static_cast<uint8_t>(std::max(n, 0));
  }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  void assign(std::string_view s) {
    length_ = static_cast<uint8_t>(std::min<size_t>(s.size(), Max));
    // An empty view may carry no address at all, which memmove must not get.
    if (length_ > 0)
      std::memmove(chars_, s.data(), length_);
  }

  uint8_t length_ = 0;
  char chars_[Max] = {};
};

// Texts of different maxima compare by their characters.
template <int A, int B>
requires(A != B) bool operator==(const Text<A>& a, const Text<B>& b) {
  return a.view() == b.view();
}

// A join of texts is at most 255 characters long, whatever its parts were.
using LongText = Text<255>;

template <int A, int B>
LongText operator+(const Text<A>& a, const Text<B>& b) {
  LongText r(a);
  r += b;
  return r;
}
template <int A>
LongText operator+(const Text<A>& a, std::string_view b) {
  LongText r(a);
  r += b;
  return r;
}
template <int A>
LongText operator+(const Text<A>& a, const char* b) {
  return a + std::string_view(b);
}
template <int A>
LongText operator+(std::string_view a, const Text<A>& b) {
  LongText r(a);
  r += b;
  return r;
}
template <int A>
LongText operator+(const char* a, const Text<A>& b) {
  return std::string_view(a) + b;
}

// Position of sub in s, 1-based; 0 if absent; an empty sub is found at 1.
inline int TextPos(std::string_view sub, std::string_view s) {
  if (sub.empty())
    return 1;
  size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Characters k..k+n-1 of s, cut short at its end; empty when k > length(s).
inline std::string_view TextCopy(std::string_view s, int k, int n) {
  if (k < 1)
    k = 1;
  if (n <= 0 || k > static_cast<int>(s.size()))
    return {};
  return s.substr(k - 1, n);
}

#pragma pack(push, 1)
template <int Max>
struct PackedText {
  uint8_t length;
  char chars[Max];

  // The length byte is trusted only up to the field's maximum: a larger value,
  // which no writer of the record produces, reads as the whole field.
  Text<Max> text() const { return Text<Max>(std::string_view(chars, std::min<int>(length, Max))); }
  void set(std::string_view s) {
    Text<Max> t(s);
    length = static_cast<uint8_t>(t.length());
    std::memset(chars, 0, Max);
    std::memcpy(chars, t.data(), t.length());
  }
};
#pragma pack(pop)

static_assert(sizeof(PackedText<3>) == 4);
static_assert(sizeof(PackedText<78>) == 79);
