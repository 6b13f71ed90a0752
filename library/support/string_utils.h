// Small text functions shared by the three programs. Inputs are taken by
// value (views), results are new texts cut to 255 characters; only NextToken
// changes its argument.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/support/char_set.h"
#include "library/support/text.h"

// The first token of s; s loses the token and the delimiters around it.
LongText NextToken(const CharSet& delims, LongText& s);
LongText PrefixUntil(const CharSet& stops, std::string_view s);
LongText PrefixWhile(const CharSet& allowed, std::string_view s);
LongText RemoveChars(const CharSet& remove, std::string_view s);
LongText Replicate(std::string_view s, int16_t n);
LongText LowerCase(std::string_view s);
LongText UpperCase(std::string_view s);
LongText PadLeft(std::string_view s, int16_t n);
LongText PadRight(std::string_view s, int16_t n);
LongText Center(std::string_view s, int16_t n);
// Replaces find repeatedly, searching again from the start after each
// replacement, so text a replacement produces is searched too. Where that
// could never end, it does not loop: an empty find changes nothing, and a
// replacement that contains find is put in once per occurrence, left to right.
LongText ReplaceAll(std::string_view find, std::string_view replacement, std::string_view s);
int LastPos(std::string_view sub, std::string_view s);
bool Occurs(std::string_view sub, std::string_view s);
// "?" is one name character, "*" a run; case counts. The whole name must be
// used up; a "*" on a name already used up accepts ("a*b" takes a).
bool WildcardMatch(std::string_view pattern, std::string_view name);
