/*
 * Scans and rebuilds short texts, working on views of the input and collecting results in
 * LongText, which cuts silently at 255 characters. The token and prefix functions all rest on one
 * helper that measures a run of characters, and the wildcard matcher on another that splits
 * literal runs off the pattern. No state is kept between calls. A view into a LongText stays
 * meaningful only until that text is changed, which decides the order of steps wherever a text is
 * rewritten in place.
 */
#include "library/support/string_utils.h"
#include "platform/text/ascii.h"

namespace {

// Counts leading characters that are in the set, or outside it when inSet is false. The result
// never exceeds s.size(), so callers can pass it straight to substr or remove_prefix.
size_t prefixLength(const CharSet& set, bool inSet, std::string_view s) {
  size_t n = 0;
  while (n < s.size() && set.contains(s[n]) == inSet)
    ++n;
  return n;
}

// Requests for more than a text can hold act as requests for a full text.
int16_t cappedWidth(int16_t n) {
  return n > LongText::kMax ? LongText::kMax : n;
}

}  // namespace

// With spaces as delimiters, "  copy  a b" returns "copy" and leaves "a b". Delimiters after the
// token are dropped too, so an empty s afterwards means that no token remains.
LongText NextToken(const CharSet& delims, LongText& s) {
  std::string_view rest = s.view();
  rest.remove_prefix(prefixLength(delims, true, rest));
  LongText token(rest.substr(0, prefixLength(delims, false, rest)));
  rest.remove_prefix(token.length());
  rest.remove_prefix(prefixLength(delims, true, rest));
  // rest points into s, so the token is copied out before s is overwritten.
  s = LongText(rest);
  return token;
}

LongText PrefixUntil(const CharSet& stops, std::string_view s) {
  return LongText(s.substr(0, prefixLength(stops, false, s)));
}

LongText PrefixWhile(const CharSet& allowed, std::string_view s) {
  return LongText(s.substr(0, prefixLength(allowed, true, s)));
}

LongText RemoveChars(const CharSet& remove, std::string_view s) {
  LongText r;
  for (char c : s)
    if (!remove.contains(c))
      r += c;
  return r;
}

LongText Replicate(std::string_view s, int16_t n) {
  LongText r;
  // The length test ends the loop once the text is full: "abc" taken 100 times stops after 85
  // rounds, at 255. Zero or negative n gives an empty text.
  for (int16_t i = 0; i < n && r.length() < LongText::kMax; ++i)
    r += s;
  return r;
}

LongText LowerCase(std::string_view s) {
  LongText r(s);
  for (int i = 1; i <= r.length(); ++i)
    r.setAt(i, AsciiLower(r.at(i)));
  return r;
}

LongText UpperCase(std::string_view s) {
  LongText r(s);
  for (int i = 1; i <= r.length(); ++i)
    r.setAt(i, AsciiUpper(r.at(i)));
  return r;
}

// Works both ways: a short text gains leading spaces, a long one loses leading spaces until it has
// n characters or starts with something else. "  ab" at 3 becomes " ab", while "abcd" at 2 stays
// whole. An n of 0 or less strips all leading spaces.
LongText PadLeft(std::string_view s, int16_t n) {
  n = cappedWidth(n);
  LongText t(s);
  if (t.length() < n)
    return LongText(std::string(n - t.length(), ' ')) + t;
  std::string_view v = t.view();
  while (static_cast<int>(v.size()) > n && !v.empty() && v.front() == ' ')
    v.remove_prefix(1);
  return LongText(v);
}

LongText PadRight(std::string_view s, int16_t n) {
  n = cappedWidth(n);
  LongText t(s);
  if (t.length() < n)
    return t + std::string(n - t.length(), ' ');
  std::string_view v = t.view();
  while (static_cast<int>(v.size()) > n && !v.empty() && v.back() == ' ')
    v.remove_suffix(1);
  return LongText(v);
}

LongText Center(std::string_view s, int16_t n) {
  n = cappedWidth(n);
  // Width 0 makes both calls strip instead of pad, so old margins do not count.
  LongText t = PadRight(PadLeft(s, 0).view(), 0);
  // An even length gets its space on the left, an odd one on the right. "ab" at 5 grows through "
  // ab" and " ab " to "  ab ".
  for (int i = t.length(); i < n; ++i)
    t = i % 2 == 1 ? t + " " : " " + t;
  return t;
}

LongText ReplaceAll(std::string_view find, std::string_view replacement, std::string_view s) {
  LongText t(s);
  if (find.empty())
    return t;
  if (TextPos(find, replacement) != 0) {
    // Searching again from the start would never end: replace in one pass.
    LongText r;
    std::string_view rest = t.view();
    // Continues behind the inserted text, so "a" to "aa" turns "banana" into "baanaanaa".
    for (int k = TextPos(find, rest); k != 0; k = TextPos(find, rest)) {
      r += rest.substr(0, k - 1);
      r += replacement;
      rest.remove_prefix(k - 1 + find.size());
    }
    return r + rest;
  }
  // Each round restarts at the front: replacing " `" by "`" in "dir   `cls" removes one space per
  // round and needs three.
  for (int k = TextPos(find, t.view()); k != 0; k = TextPos(find, t.view())) {
    std::string_view v = t.view();
    // v points into t, so the joined text is completed before it is assigned.
    t = LongText(v.substr(0, k - 1)) + replacement + v.substr(k - 1 + find.size());
  }
  return t;
}

int LastPos(std::string_view sub, std::string_view s) {
  // Tries the rightmost possible start first. A sub longer than s starts below 1 and gives 0; an
  // empty sub matches at once at length + 1.
  for (int k = static_cast<int>(s.size()) - static_cast<int>(sub.size()) + 1; k >= 1; --k)
    if (TextCopy(s, k, sub.size()) == sub)
      return k;
  return 0;
}

bool Occurs(std::string_view sub, std::string_view s) {
  return TextPos(sub, s) > 0;
}

namespace {

// The pattern characters up to the next wildcard, taken off the pattern.
std::string_view takeLiteral(std::string_view& pattern) {
  size_t n = pattern.find_first_of("?*");
  if (n == std::string_view::npos)
    n = pattern.size();
  std::string_view lit = pattern.substr(0, n);
  pattern.remove_prefix(n);
  return lit;
}

}  // namespace

// A match must use up the whole name: "*.c" must not take x.com when UNMARK
// drops marks. A "*" that ends the pattern takes the rest, and the literal run
// that ends a pattern after "*" is matched at the end of the name, so "a*c"
// still takes abcbc without any backtracking.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Decided ahead of the loop, where a "*" meeting a used-up name accepts whatever follows it;
  // "*a" would otherwise match an empty name.
  if (name.empty())
    return pattern.find_first_not_of('*') == std::string_view::npos;
  while (!pattern.empty()) {
    if (pattern.front() == '?') {
      if (name.empty())
        return false;
      pattern.remove_prefix(1);
      name.remove_prefix(1);
      if (pattern.empty() && !name.empty())
        return false;
    } else if (pattern.front() == '*') {
      if (name.empty())
        return true;
      pattern.remove_prefix(1);
      std::string_view lit = takeLiteral(pattern);
      if (pattern.empty())
        return name.size() >= lit.size() && name.substr(name.size() - lit.size()) == lit;
      // Takes the leftmost occurrence. Between two adjacent wildcards lit is empty and is found at
      // 1, so nothing is consumed: in "*?" against "ab" the "?" takes a, and the leftover b
      // refuses the match.
      int k = TextPos(lit, name);
      if (k == 0)
        return false;
      name.remove_prefix(k - 1 + lit.size());
    } else {
      std::string_view lit = takeLiteral(pattern);
      if (lit.size() > name.size() || name.substr(0, lit.size()) != lit)
        return false;
      name.remove_prefix(lit.size());
    }
  }
  return name.empty();
}
