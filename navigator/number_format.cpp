/*
 * Turns numbers into display text. formatNumber takes the digits of the absolute value from
 * plainDigits, splits them at the point, groups each side and puts the sign on last; formatHex
 * works independently of it.
 */
#include "navigator/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kSignificantDigits = 11;

// The plain digits of |x| with a point where it belongs, trailing zeros of
// the fraction removed: 655360 gives "655360", 0.00123 gives "0.00123".
std::string plainDigits(double x) {
  char scientific[40];
  // One digit before the point and ten after make the 11 significant digits: 655360 becomes
  // 6.5536000000E+05.
  std::snprintf(scientific, sizeof scientific, "%.10E", std::fabs(x));
  std::string s(scientific);
  size_t e = s.find('E');
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  int exponent = std::atoi(s.c_str() + e + 1);

  std::string text;
  if (exponent < 0) {
    text = "0." + std::string(-exponent - 1, '0') + digits;
  } else {
    if (exponent + 1 > kSignificantDigits)
      digits.append(exponent + 1 - kSignificantDigits, '0');
    text = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  // Once the point is popped the loop stops, so the integer zeros of 655360 stay.
  while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::string groupInteger(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

std::string groupFraction(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

LongText formatNumber(double x) {
  std::string text = plainDigits(x);
  size_t point = text.find('.');
  std::string grouped = groupInteger(text.substr(0, point));
  if (point != std::string::npos)
    grouped += "." + groupFraction(text.substr(point + 1));
  // Added before grouping, the sign would count as a digit and -999 would become -,999.
  if (x < 0)
    grouped.insert(0, "-");
  return LongText(grouped);
}

Text<8> formatHex(uint32_t v, int16_t m) {
  Text<8> text;
  for (int shift = 28; shift >= 0; shift -= 4)
    text += kHexDigits[(v >> shift) & 0xF];
  int start = 0;
  // Positions in at() count from 1. For 0x5A with m = 2, start stops at 6 and leaves 5A; the
  // comparison with 1 keeps one digit of zero even when m is 0.
  while (text.at(start + 1) == '0' && 8 - start > 1 && 8 - start > m)
    ++start;
  return Text<8>(text.view().substr(start));
}
