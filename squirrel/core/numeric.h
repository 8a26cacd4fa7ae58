// Number conversions with the 2.2 rules, free of undefined behaviour.
#pragma once

#include <cmath>
#include <string>

#include "squirrel/squirrel.h"

// Truncation toward zero; NaN and out-of-range values give 0x80000000 as the
// x86 conversion instruction does.
inline SQInteger sq_float_to_int(SQFloat f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<SQInteger>(f);
}

inline SQInteger sq_wrap_add(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline SQInteger sq_wrap_sub(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline SQInteger sq_wrap_mul(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Text of numbers as the language prints them: integers "%d", floats "%g".
std::u16string sq_int_to_text(SQInteger n);
std::u16string sq_float_to_text(SQFloat f);
// The same texts written into a caller's buffer; they return the length.
inline constexpr size_t kSqNumberTextMax = 64;
size_t sq_int_to_chars(SQInteger n, SQChar (&out)[kSqNumberTextMax]);
size_t sq_float_to_chars(SQFloat f, SQChar (&out)[kSqNumberTextMax]);
// Floats in error messages use "%.14g".
std::u16string sq_float_to_message_text(SQFloat f);

// C strtol / strtod over 16-bit text; false when no digit was consumed.
bool sq_parse_integer_prefix(const SQChar* s, SQInteger& out);
bool sq_parse_float_prefix(const SQChar* s, double& out);

// UTF-16 <-> UTF-8 for the host side (files, the terminal).
std::string sq_utf16_to_utf8(std::u16string_view s);
std::u16string sq_utf8_to_utf16(std::string_view s);
// Widens ASCII text.
std::u16string sq_ascii(std::string_view s);
