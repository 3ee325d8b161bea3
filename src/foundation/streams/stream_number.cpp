/*
 * Turns doubles into the streams' decimal texts and value texts back into numbers. Both formatters
 * start from streamSignificantDigits, which tries exact 128-bit integers first and falls back to
 * an exact tie test and then the runtime's conversion; the formatters then only place, trim or
 * round those 17 digits. The readers mark the extent of a number by hand before converting it, so
 * the accepted syntax is decided here. No state is kept between calls; the only shared data are
 * constant tables.
 */
#include "foundation/streams/stream_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kSignificant = kStreamSignificantDigits;

// 64 bits are too few: a 53-bit mantissa times 10^22 needs up to 127 bits.
__extension__ typedef unsigned __int128 UInt128;

// The first integer with 18 digits; a 17-digit result lies from a tenth of this up to one below
// it.
constexpr uint64_t kTen17 = 100000000000000000ull;

struct SPowersOfTen {
    // Indexed by the exponent, 10^0 to 10^22, which is the range of s that scaledDigits admits.
    UInt128 power[23];
};

constexpr SPowersOfTen makePowersOfTen()
{
    SPowersOfTen table {};
    UInt128 value = 1;
    for (UInt128& power : table.power) {
        power = value;
        value *= 10;
    }
    return table;
}

constexpr SPowersOfTen kPowersOfTen = makePowersOfTen();

// The 17 digits of q (below 10^17), two at a time.
void writeDigits(uint64_t q, char digits[kSignificant])
{
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Fills positions 15 and 16 first and 1 and 2 last. Since 17 is odd, one digit of q remains
    // for position 0, and it is a single digit only because q is below 10^17.
    for (int i = kSignificant - 2; i >= 1; i -= 2) {
        const uint64_t pair = q % 100;
        q /= 100;
        digits[i] = kPairs[2 * pair];
        digits[i + 1] = kPairs[2 * pair + 1];
    }
    digits[0] = static_cast<char>('0' + q);
}

// The usual case, values from about 10^-6 to 10^17, in exact integers: with
// the value m × 2^e and s = 16 - E (E its decimal exponent, 0 <= s <= 22),
// m × 10^s fits 128 bits, its shift by e is the 17-digit integer part, and
// the first bit shifted out says whether the rest is half or more. False when
// the value lies outside that range.
bool scaledDigits(double value, char digits[kSignificant], int* exp10)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    // Zero and subnormals lack the implicit leading bit added below, so they are left to the
    // caller's general path.
    if (biased == 0) {
        return false;
    }
    const uint64_t mantissa = (bits & ((uint64_t { 1 } << 52) - 1)) | (uint64_t { 1 } << 52);
    // 1075 is the exponent bias 1023 plus the 52 fraction bits, which makes the value mantissa ×
    // 2^exponent with an integer mantissa.
    const int exponent = biased - 1075;
    // floor(log2(value) × log10(2)): E, or one below it.
    int e10 = ((exponent + 52) * 78913) >> 18;
    // The second pass serves an estimate that was one too low. For 10.0 the estimate is 0, which
    // scales to 10^17, one digit too many; with e10 = 1 the result is 10^16, which has 17 digits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int s = 16 - e10;
        // Keeps s inside the power table; e10 may therefore run from -6 to 16.
        if (s < 0 || s > 22) {
            return false;
        }
        const UInt128 scaled = kPowersOfTen.power[s] * mantissa;
        uint64_t q = 0;
        bool up = false;
        if (exponent >= 0) {
            // An integer below 10^17 here, so the shift stays within 128 bits.
            q = static_cast<uint64_t>(scaled << exponent);
        } else {
            const int k = -exponent;
            if (k >= 127) {
                return false;
            }
            const UInt128 whole = scaled >> k;
            if (whole >= UInt128 { kTen17 }) {
                ++e10;
                continue;
            }
            q = static_cast<uint64_t>(whole);
            up = ((scaled >> (k - 1)) & 1) != 0;
        }
        if (q >= kTen17) {
            ++e10;
            continue;
        }
        if (q < kTen17 / 10) {
            return false;
        }
        q += up ? 1 : 0;
        // Rounding up 99999999999999999 gives an 18-digit number, so it becomes 10^16 with the
        // exponent one higher.
        if (q == kTen17) {
            q /= 10;
            ++e10;
        }
        writeDigits(q, digits);
        *exp10 = e10;
        return true;
    }
    return false;
}

} // namespace

// The value must be finite and above zero. A zero mantissa would make countr_zero return 64, and a
// shift by the full width is undefined; both formatters deal with zero and non-finite values
// before calling.
void streamSignificantDigits(double value, char digits[kStreamSignificantDigits], int* exp10)
{
    if (scaledDigits(value, digits, exp10)) {
        return;
    }
    // Elsewhere the runtime's exact 17 digits serve, which round a tie to
    // even: a tie at the 17th digit needs an exact expansion of 18 digits
    // ending in 5. With the value m × 2^-k, m odd, that expansion is
    // m × 5^k / 10^k, so it happens just when m × 5^k has 18 digits; that
    // case rounds up here.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t { 1 } << 52) - 1);
    // Subnormals share the fixed exponent -1074 and have no implicit bit.
    int exponent = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) {
        mantissa |= uint64_t { 1 } << 52;
    }
    // Moves the factors of two into the exponent, so that the mantissa is odd and k is as small as
    // it can be.
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;
    // 5^25 already has 18 digits and 5^26 has 19, so a larger k cannot give a tie. Within this
    // limit the product stays below 2^112.
    if (exponent < 0 && exponent >= -25) {
        UInt128 expansion = mantissa;
        for (int i = 0; i < -exponent; ++i) {
            expansion *= 5;
        }
        if (expansion >= kTen17 && expansion < UInt128 { kTen17 } * 10) {
            // An odd multiple of 5 ends in 5, so the division drops exactly a half and the 1
            // rounds it up. For 2^-25 the expansion 298023223876953125 becomes 29802322387695313,
            // with e10 = 17 - 25 = -8.
            uint64_t top = static_cast<uint64_t>(expansion / 10) + 1;
            int e10 = 17 + exponent;
            if (top == kTen17) {
                top /= 10;
                ++e10;
            }
            writeDigits(top, digits);
            *exp10 = e10;
            return;
        }
    }
    // "d.dddddddddddddddde[+-]x..."
    char text[40];
    // The precision of 16 fixes the layout: the point at index 1, 'e' at 18, the sign at 19 and
    // the exponent digits from 20 on.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kSignificant - 1);
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, kSignificant - 1);
    int magnitude = 0;
    // Starts after the sign because from_chars does not accept a '+'.
    std::from_chars(text + 20, result.ptr, magnitude);
    *exp10 = text[19] == '-' ? -magnitude : magnitude;
}

namespace {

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
    // signbit also catches negative zero, which is written as "-0.".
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
    streamSignificantDigits(value, digits, &exp10);
    int count = kSignificant;
    // One digit is kept at least, so 100.0 is reduced to the single digit 1 and its zeros come
    // back from the exponent.
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    // With 30 as the upper limit the longest fixed text is a sign, 31 digits, the point and the
    // NUL, 34 bytes in all.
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
            // Does nothing when the trimmed digits end before the point: 1234.5 gives "1234.5",
            // but 100.0 gives "100.".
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
        // The largest double has 309 digits before the point; with 40 decimals and the carry place
        // that makes 350 characters, which fit number and text.
        decimals = decimals < 0 ? 0 : (decimals > 40 ? 40 : decimals);
        bool negative = std::signbit(value);
        double magnitude = std::fabs(value);
        char digits[kSignificant];
        int exp10 = 0;
        if (magnitude == 0.0) {
            std::memset(digits, '0', sizeof digits);
        } else {
            streamSignificantDigits(magnitude, digits, &exp10);
        }
        // Output digit i (of intDigits before the point and `decimals` after it)
        // holds source digit k = i + shift.
        int intDigits = exp10 >= 0 ? exp10 + 1 : 1;
        int total = intDigits + decimals;
        // 0 for values of 1 and above, otherwise exp10. For 0.05 it is -2, so output digits 0 and
        // 1 fall before the source and become '0', and digit 2 takes the '5'.
        int shift = exp10 - intDigits + 1;
        auto source = [&](int k) { return k >= 0 && k < kSignificant ? digits[k] : '0'; };
        char number[360];
        number[0] = '0'; // room for a carry out of the first digit
        for (int i = 0; i < total; ++i) {
            number[i + 1] = source(i + shift);
        }
        // Only the first dropped digit of the 17 decides: 0.125 with two decimals becomes 0.13.
        if (source(total + shift) >= '5') {
            int i = total;
            // The extra '0' in front stops the carry. 9.996 with two decimals turns "0999" into
            // "1000", and first = 0 then prints it as "10.00".
            while (number[i] == '9') {
                number[i] = '0';
                --i;
            }
            ++number[i];
        }
        int first = number[0] == '0' ? 1 : 0;
        // The sign stays even when the digits round to zero: -0.001 with two decimals is "-0.00".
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
    // The length after the cut at the capacity, not the length the full text would have had.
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
        // Past 2^32 further digits are consumed but not added, so the 64-bit value cannot overflow
        // and the end still lands after the whole number.
        if (value <= INT64_C(0x100000000)) {
            value = value * 10 + (*p - '0');
        }
    }
    // Negated while still 64 bits wide, so -2147483648 is reached exactly before the clamps.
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
    // The sign stays outside the range given to from_chars, which would refuse a '+'.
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
    // Digits on either side of the point are enough, so "5." and ".5" pass, while a lone "." or a
    // word converts nothing.
    if (mantissaDigits == 0) {
        if (end) {
            *end = text;
        }
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        // Looks ahead with q and moves p only when exponent digits follow, so "1e+" is read as 1
        // and the end stays at the 'e'.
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
        // The copy ends where the number ends, because strtod needs a NUL and must not read on
        // into the rest of the text.
        value = std::strtod(copy.c_str(), nullptr);
    }
    // Applied last, so "-0" gives negative zero.
    return negative ? -value : value;
}
