#pragma once
// The pieces the METAR decoder's body and remark parsers share: tokens as
// views into the report text, digit runs, fixed-field copies, statute-mile
// values and the present-weather codes.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

struct SMetarRemarks;

namespace metar {

using Token = std::string_view;

inline bool isDigits(Token text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

inline int32_t toInt(Token digits)
{
    int32_t value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        if (value > 100000000) break; // long digit runs stop growing rather than overflow
        value = value * 10 + (c - '0');
    }
    return value;
}

// Copies text into a fixed field, cut to leave room for the NUL.
template <size_t N>
void copyField(char (&field)[N], Token text)
{
    const size_t count = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), count);
}

// A whole number or a fraction ("1/2"), or false.
inline bool milesValue(Token text, float& miles)
{
    const size_t slash = text.find('/');
    if (slash == Token::npos) {
        if (!isDigits(text)) return false;
        miles = static_cast<float>(toInt(text));
        return true;
    }
    const Token over = text.substr(0, slash);
    const Token under = text.substr(slash + 1);
    if (!isDigits(over) || !isDigits(under) || toInt(under) == 0) return false;
    miles = static_cast<float>(toInt(over)) / static_cast<float>(toInt(under));
    return true;
}

// The present-weather codes, in the order they are tried.
inline constexpr const char* kWeatherCodes[] = {
    "BCFG", "BLDU", "BLSA", "BLPY", "BR", "FZBR", "VCBR", "DRDU", "DRSA", "DRSN", "DZ", "DS",
    "FZFG", "FZDZ", "FZRA", "FG", "FC", "FU", "GS", "GR", "HZ", "IC", "MIFG", "PE", "PO", "RA",
    "SHRA", "SHSN", "SHPE", "SHGS", "SHGR", "SN", "SG", "SQ", "SA", "SS", "TS", "VA", "VCFG",
    "VCFC", "VCSH", "VCPO", "VCBLDU", "VCBLSA", "VCBLSN",
};

// One remark group at tokens[at] (the section after "RMK"): the tokens it
// took, 1 for a token no remark parser accepts.
size_t decodeRemark(const std::vector<Token>& tokens, size_t at, SMetarRemarks& remarks);

} // namespace metar
