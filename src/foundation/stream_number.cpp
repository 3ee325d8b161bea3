#include "foundation/stream_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kSignificant = 17;

// Exact leading decimal digits of a finite positive double, in scientific
// form: digits[0] is the first significant digit, its power of ten in *exp10.
// 41 digits are asked for first; the 18th digit is then exact unless the
// digits behind it read as all zeros (they may be a carry out of nines), in
// which case the full expansion (a double has at most 767 significant digits)
// is taken instead.
void leadingDigits(double value, char digits[kSignificant + 1], int* exp10)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 40);
    bool ambiguous = true;
    for (int i = kSignificant + 2; i < 42; ++i) {
        if (text[i] != '0') {
            ambiguous = false;
            break;
        }
    }
    const char* sci = text;
    const char* end = result.ptr;
    std::string exact;
    if (ambiguous) {
        exact.resize(1100);
        auto full = std::to_chars(
            exact.data(), exact.data() + exact.size(), value, std::chars_format::scientific, 780);
        sci = exact.data();
        end = full.ptr;
    }
    // sci: "d.ddd...e[+-]XX"
    digits[0] = sci[0];
    for (int i = 1; i <= kSignificant; ++i) {
        digits[i] = sci[i + 1];
    }
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(end - sci)));
    // to_chars writes no NUL: convert the exponent within its bounds.
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    *exp10 = exponent;
}

// The value rounded to 17 significant digits, a dropped digit of 5 or more
// rounding away from zero. `value` is finite and positive.
void significantDigits(double value, char digits[kSignificant], int* exp10)
{
    char all[kSignificant + 1];
    leadingDigits(value, all, exp10);
    std::memcpy(digits, all, kSignificant);
    if (all[kSignificant] < '5') {
        return;
    }
    int i = kSignificant - 1;
    while (i >= 0 && digits[i] == '9') {
        digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++digits[i];
    } else {
        digits[0] = '1';
        ++*exp10;
    }
}

int writeSpecial(double value, char* out)
{
    const char* text = std::isnan(value) ? "1.#QNAN" : (value < 0 ? "-1.#INF" : "1.#INF");
    std::strcpy(out, text);
    return static_cast<int>(std::strlen(text));
}

} // namespace

int formatStreamDouble(double value, char* out)
{
    if (!std::isfinite(value)) {
        return writeSpecial(value, out);
    }
    char* p = out;
    if (std::signbit(value)) {
        *p++ = '-';
        value = -value;
    }
    if (value == 0.0) {
        *p++ = '0';
        *p++ = '.';
        *p = '\0';
        return static_cast<int>(p - out);
    }
    char digits[kSignificant];
    int exp10 = 0;
    significantDigits(value, digits, &exp10);
    int count = kSignificant;
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    if (exp10 >= -1 && exp10 <= 30) {
        if (exp10 == -1) {
            *p++ = '0';
            *p++ = '.';
            std::memcpy(p, digits, static_cast<size_t>(count));
            p += count;
        } else {
            // exp10 + 1 digits before the point, zeros beyond the 17th.
            for (int i = 0; i <= exp10; ++i) {
                *p++ = i < kSignificant ? digits[i] : '0';
            }
            *p++ = '.';
            for (int i = exp10 + 1; i < count; ++i) {
                *p++ = digits[i];
            }
        }
    } else {
        *p++ = digits[0];
        *p++ = '.';
        std::memcpy(p, digits + 1, static_cast<size_t>(count - 1));
        p += count - 1;
        *p++ = 'e';
        *p++ = exp10 < 0 ? '-' : '+';
        int magnitude = exp10 < 0 ? -exp10 : exp10;
        *p++ = static_cast<char>('0' + magnitude / 100);
        *p++ = static_cast<char>('0' + magnitude / 10 % 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

int formatFixedDecimals(double value, int decimals, char* out, size_t capacity)
{
    if (capacity == 0) {
        return 0;
    }
    char text[400];
    int length = 0;
    if (!std::isfinite(value)) {
        length = writeSpecial(value, text);
    } else {
        decimals = decimals < 0 ? 0 : (decimals > 40 ? 40 : decimals);
        bool negative = std::signbit(value);
        double magnitude = std::fabs(value);
        char digits[kSignificant];
        int exp10 = 0;
        if (magnitude == 0.0) {
            std::memset(digits, '0', sizeof digits);
        } else {
            significantDigits(magnitude, digits, &exp10);
        }
        // Output digit i (of intDigits before the point and `decimals` after it)
        // holds source digit k = i + shift.
        int intDigits = exp10 >= 0 ? exp10 + 1 : 1;
        int total = intDigits + decimals;
        int shift = exp10 - intDigits + 1;
        auto source = [&](int k) { return k >= 0 && k < kSignificant ? digits[k] : '0'; };
        char number[360];
        number[0] = '0'; // room for a carry out of the first digit
        for (int i = 0; i < total; ++i) {
            number[i + 1] = source(i + shift);
        }
        if (source(total + shift) >= '5') {
            int i = total;
            while (number[i] == '9') {
                number[i] = '0';
                --i;
            }
            ++number[i];
        }
        int first = number[0] == '0' ? 1 : 0;
        if (negative) {
            text[length++] = '-';
        }
        for (int i = first; i <= intDigits; ++i) {
            text[length++] = number[i];
        }
        if (decimals > 0) {
            text[length++] = '.';
            std::memcpy(text + length, number + intDigits + 1, static_cast<size_t>(decimals));
            length += decimals;
        }
        text[length] = '\0';
    }
    size_t n = static_cast<size_t>(length) < capacity ? static_cast<size_t>(length) : capacity - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return static_cast<int>(n);
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int32_t streamToInt(const char* text, const char** end)
{
    const char* p = text;
    while (isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!isDigit(*p)) {
        if (end) {
            *end = text;
        }
        return 0;
    }
    int64_t value = 0;
    for (; isDigit(*p); ++p) {
        if (value <= INT64_C(0x100000000)) {
            value = value * 10 + (*p - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (end) {
        *end = p;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

double streamToDouble(const char* text, const char** end)
{
    const char* p = text;
    while (isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* start = p;
    int mantissaDigits = 0;
    while (isDigit(*p)) {
        ++p;
        ++mantissaDigits;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        if (end) {
            *end = text;
        }
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') {
            ++q;
        }
        if (isDigit(*q)) {
            while (isDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }
    if (end) {
        *end = p;
    }
    double value = 0.0;
    auto result = std::from_chars(start, p, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != p) {
        // Beyond the range of a double: let the runtime pick infinity or zero.
        std::string copy(start, p);
        value = std::strtod(copy.c_str(), nullptr);
    }
    return negative ? -value : value;
}
