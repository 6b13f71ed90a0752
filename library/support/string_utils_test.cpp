/*
 * Checks the text functions with tables of inputs and expected results, one loop per table, and
 * finally the signed and unsigned minimum and maximum helpers. The functions under test keep no
 * state, so cases are independent and can be added in any order. Failure messages quote the
 * inputs, because the loops would otherwise not show which row failed. Several rows pin down
 * limits: the cut at 255 characters, empty inputs and widths of zero or below.
 */
#include "library/support/string_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "library/support/min_max.h"

namespace {

const CharSet kSpace{' '};
const CharSet kSpaceComma{' ', ','};

TEST(StringUtils, NextTokenTakesTheTokenAndItsDelimiters) {
  struct Case {
    const char* s;
    // Points to one of the file's constant sets, so rows share them without copying.
    const CharSet* delims;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"  copy  a b", &kSpace, "copy", "a b"},
      {"copy", &kSpace, "copy", ""},
      {"", &kSpace, "", ""},
      {"   ", &kSpace, "", ""},
      {", a,,b", &kSpaceComma, "a", "b"},
      {"a", &kSpaceComma, "a", ""},
  };
  for (const Case& c : cases) {
    LongText s(c.s);
    // This call has to come first: it shortens s, and the next line compares what is left. For ",
    // a,,b" the comma and space in front and both commas behind go with the token, leaving "b".
    EXPECT_EQ(NextToken(*c.delims, s), c.token) << '"' << c.s << '"';
    EXPECT_EQ(s, c.rest) << '"' << c.s << '"';
  }
}

TEST(StringUtils, CharacterRuns) {
  // The inner braces give a range from 0 to 9, whereas the sets at the top list single characters.
  const CharSet digits{{'0', '9'}};
  EXPECT_EQ(PrefixUntil(kSpaceComma, "ab,c d"), "ab");
  EXPECT_EQ(PrefixUntil(kSpaceComma, "abc"), "abc");
  EXPECT_EQ(PrefixUntil(kSpaceComma, " abc"), "");
  EXPECT_EQ(PrefixWhile(digits, "123ab4"), "123");
  EXPECT_EQ(PrefixWhile(digits, "x1"), "");
  EXPECT_EQ(PrefixWhile(digits, "42"), "42");
  EXPECT_EQ(RemoveChars(kSpaceComma, " a, b ,c "), "abc");
  EXPECT_EQ(RemoveChars(CharSet{}, "a b"), "a b");
  EXPECT_EQ(Replicate("-", 0), "");
  EXPECT_EQ(Replicate("-", -3), "");
  EXPECT_EQ(Replicate("ab", 3), "ababab");
  // 100 copies would make 300 characters; the result is cut at 255.
  EXPECT_EQ(Replicate("abc", 100).length(), 255);
}

TEST(StringUtils, CaseChangesOnlyAsciiLetters) {
  // Has the characters just outside the letter ranges, "@" and "[" around A to Z, "`" and "{"
  // around a to z, so a bound that is off by one shows. The bytes from 0x80 up must pass
  // unchanged.
  const std::string mixed = "aZ09@[`{\x80\x81\xE1\xFF";
  EXPECT_EQ(UpperCase(mixed), "AZ09@[`{\x80\x81\xE1\xFF");
  EXPECT_EQ(LowerCase(mixed), "az09@[`{\x80\x81\xE1\xFF");
}

TEST(StringUtils, PaddingAndCentring) {
  struct Case {
    // A function pointer lets one table drive all three functions; the name is stored beside it
    // for the failure message.
    LongText (*fn)(std::string_view, int16_t);
    const char* name;
    const char* s;
    int16_t n;
    const char* expected;
  };
  // Only the side a function works on may change: "  ab " padded left at 0 keeps its trailing
  // space. Centring trims first, so two spaces at width 3 shrink to nothing and are then filled up
  // to three.
  const Case cases[] = {
      {PadLeft, "PadLeft", "ab", 5, "   ab"},
      {PadLeft, "PadLeft", "  ab", 3, " ab"},
      {PadLeft, "PadLeft", "abcd", 2, "abcd"},
      {PadLeft, "PadLeft", "  ab ", 0, "ab "},
      {PadLeft, "PadLeft", "  ab", -1, "ab"},
      {PadLeft, "PadLeft", "ab", 2, "ab"},
      {PadRight, "PadRight", "ab", 4, "ab  "},
      {PadRight, "PadRight", "ab  ", 0, "ab"},
      {PadRight, "PadRight", "ab   ", 3, "ab "},
      {PadRight, "PadRight", " ab", 1, " ab"},
      {Center, "Center", "  Yes/No ", 7, " Yes/No"},
      {Center, "Center", "abcdef", 8, " abcdef "},
      {Center, "Center", "ab", 5, "  ab "},
      {Center, "Center", "abc", 2, "abc"},
      {Center, "Center", "  ", 3, "   "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.fn(c.s, c.n), c.expected) << c.name << "(\"" << c.s << "\", " << c.n << ")";
  EXPECT_EQ(PadLeft("x", 300).length(), 255);
  EXPECT_EQ(PadRight("x", 300).length(), 255);
  EXPECT_EQ(Center("x", 300).length(), 255);
}

TEST(StringUtils, ReplaceAllSearchesAgainFromTheStart) {
  struct Case {
    const char* find;
    const char* replacement;
    const char* s;
    const char* expected;
  };
  // Four backslashes need three rounds to become one, which a single pass would not achieve. The
  // expected text with \xC4 is written in pieces because a hex escape takes in every hex digit
  // that follows, so a and b would be read as part of the number.
  const Case cases[] = {
      {" `", "`", "dir   `cls", "dir`cls"},
      {"` ", "`", "a`   b", "a`b"},
      {"\\\\", "\\", "C:\\\\\\\\WORK", "C:\\WORK"},
      {"!", "BAT", "!.!", "BAT.BAT"},
      {" ", "\xC4", " a b ",
       "\xC4"
       "a\xC4"
       "b\xC4"},
      {"^P\\", "^P", "^P\\x", "^Px"},
      {"zz", "y", "abc", "abc"},
      // Would never end if searched again: one pass, left to right.
      {"a", "aa", "banana", "baanaanaa"},
      {"", "x", "abc", "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.find, c.replacement, c.s), c.expected)
        << '"' << c.find << "\" -> \"" << c.replacement << "\" in \"" << c.s << '"';
  // The first replacement gives 200 y and the remaining x, 201 characters; the second would reach
  // 400 and is cut to 255.
  EXPECT_EQ(ReplaceAll("x", std::string(200, 'y'), "xx").length(), 255);
}

TEST(StringUtils, Positions) {
  struct Case {
    const char* sub;
    const char* s;
    int last;
    bool occurs;
  };
  // An empty sub is found last at length + 1, so 7 in "readme" and 1 in an empty text. Matches may
  // overlap: "aa" in "aaa" is last found at 2.
  const Case cases[] = {
      {"\\", "C:\\DOS\\X", 7, true}, {"x", "", 0, false},       {".", "readme", 0, false},
      {"", "readme", 7, true},       {"", "", 1, true},         {"ab", "abab", 3, true},
      {"aa", "aaa", 2, true},        {"abcd", "abc", 0, false}, {"C:", "C:\\", 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPos(c.sub, c.s), c.last) << '"' << c.sub << "\" in \"" << c.s << '"';
    EXPECT_EQ(Occurs(c.sub, c.s), c.occurs) << '"' << c.sub << "\" in \"" << c.s << '"';
  }
}

TEST(StringUtils, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In "a*.*" against "ab.c.d" the first "*" runs to the nearest dot, and the final "*" takes
  // "c.d". In "*.c" against "x.com" the literal ends the pattern, so it is compared with the end
  // of the name, "om", and fails.
  const Case cases[] = {
      {"", "", true},
      {"**", "", true},
      {"*", "", true},
      {"?", "", false},
      {"a", "", false},
      {"*", "any", true},
      {"*.*", "file.txt", true},
      {"*.*", "file", false},
      {"f?le.*", "file.c", true},
      {"a*c", "abd", false},
      {"a?", "abc", false},
      {"a?", "ab", true},
      {"???", "ab", false},
      {"*.TXT", "A.TXT", true},
      {"*.txt", "A.TXT", false},  // case counts
      {"*b*", "abc", true},
      {"ab", "abc", false},     // the whole name must be used up
      {"*.c", "x.com", false},  // also after "*" and a literal
      {"*.c", "x.c", true},
      {"a*c", "abcbc", true},  // the last literal run matches the name's end
      {"a*.*", "ab.c.d", true},
      {"a*b", "a", true},  // "*" on a used-up name accepts
      {"abc", "ab", false},
      {"x*", "ab", false},
      {"*?", "ab", false},  // "?" must use up the name
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << '"' << c.pattern << "\" vs \"" << c.name << '"';
}

TEST(MinMax, SignedAndUnsigned) {
  struct Case {
    int16_t a, b, min, max;
  };
  // The last row spans the whole 16-bit range, where a comparison by 16-bit subtraction would
  // overflow.
  for (Case c : {Case{-1, 3, -1, 3}, Case{3, -1, -1, 3}, Case{5, 5, 5, 5},
                 Case{-32768, 32767, -32768, 32767}}) {
    EXPECT_EQ(IntMin(c.a, c.b), c.min);
    EXPECT_EQ(IntMax(c.a, c.b), c.max);
  }
  // Read as signed, 0xFFFF would be -1 and 0x8000 would be -32768, and each would wrongly come out
  // as the smaller value.
  EXPECT_EQ(WordMin(0xFFFF, 3), 3);
  EXPECT_EQ(WordMin(3, 0xFFFF), 3);
  EXPECT_EQ(WordMin(0x8000, 0x7FFF), 0x7FFF);
}

}  // namespace
