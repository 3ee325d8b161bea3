#pragma once
// Number texts of the tagged streams: the general form of doubles, the
// six-decimal "%lf" fields, and the lenient decimal and floating conversions
// with which value lines are read back.

#include <cstddef>
#include <cstdint>

// Longest text formatStreamDouble writes, with its NUL.
constexpr size_t kStreamDoubleTextSize = 40;

// The digits all number texts start from.
constexpr int kStreamSignificantDigits = 17;

// The exact decimal expansion of a finite positive double rounded to 17
// significant digits, a dropped part of half or more rounding away from zero:
// the digits ('0'..'9', no NUL) and the power of ten of the first.
void streamSignificantDigits(double value, char digits[kStreamSignificantDigits], int* exp10);

// The general form of a double: 17 significant digits (a dropped digit of 5
// or more rounds away from zero); fixed notation for decimal exponents -1 to
// 30, else one digit, the point, the further digits, 'e', sign and three
// exponent digits. Trailing zeros of the fraction go, the point stays:
// 1.0 -> "1.", 0.05 -> "5.0000000000000003e-002". Returns the text length.
int formatStreamDouble(double value, char* out);

// The value with a fixed number of decimals: first reduced to 17 significant
// digits, then rounded to `decimals` places, a dropped digit of 5 or more
// rounding away from zero (what the streams' "%lf" fields carry with 6).
// Writes at most `capacity - 1` characters and a NUL; returns the length
// written.
int formatFixedDecimals(double value, int decimals, char* out, size_t capacity);

// Decimal conversion of a value line: leading white space, an optional sign,
// the digits up to the first other character; 0 when there are none. Values
// beyond 32 bits saturate. `end`, when given, receives the first character
// not used (the text itself when nothing was converted).
int32_t streamToInt(const char* text, const char** end = nullptr);

// Floating conversion: the longest leading part (after white space) that forms
// a decimal number with optional fraction and exponent; 0 when there is none.
double streamToDouble(const char* text, const char** end = nullptr);
