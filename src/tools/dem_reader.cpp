/*
 * Parses a DEM held in memory into a grid of 16-bit heights, copying what it keeps so that the
 * result does not depend on the input bytes. readDemGrid reads the fixed fields of the first
 * block, then walks the profiles with one running position, and each profile fills one column of
 * the row-major grid. The first profile fixes the row count and the allocation, and later ones
 * must match it. The field parsers only return false; readDemGrid turns that into a CDemError that
 * names the place.
 */
#include "tools/dem_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace tools {
namespace {

constexpr size_t kBlockSize = 1024;
constexpr size_t kProfileHeaderSize = 144;
// The longest elevation token the format leaves room for.
constexpr size_t kMaxTokenLength = 31;
constexpr int kMaxCount = 65535;

// Field offsets and widths of the type A record.
constexpr size_t kFileNameWidth = 32;
constexpr size_t kSouthWestX = 546, kSouthWestY = 570;
constexpr size_t kNorthEastX = 642, kNorthEastY = 666;
constexpr size_t kMinElevation = 738, kMaxElevation = 762;
constexpr size_t kRealWidth = 24;
constexpr size_t kColumnCount = 858;
constexpr size_t kCountWidth = 6;
// Elevation count of a profile, in its header.
constexpr size_t kProfileRowCount = 12;

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A whole decimal integer with an optional sign.
bool parseInteger(std::string_view text, long long& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A second sign is refused here because from_chars accepts a minus itself: "+-5" would
    // otherwise read as -5 and "--5" as 5.
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole token must be used up, so "12a" fails, and a number too large for long long fails
    // through the error code.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (negative) value = -value;
    return true;
}

// A count field: blanks and a whole number from 1 to 65,535.
bool parseCount(std::string_view field, int& count)
{
    long long value = 0;
    if (!parseInteger(trimBlanks(field), value) || value < 1 || value > kMaxCount) return false;
    count = static_cast<int>(value);
    return true;
}

}  // namespace

// from_chars takes neither a leading plus nor a D exponent, so a copy of the field is rewritten
// first: "+0.5D+03" becomes "0.5E+03" and gives 500.
bool parseDemReal(std::string_view field, double& value)
{
    std::string text(trimBlanks(field));
    if (!text.empty() && text.front() == '+') text.erase(0, 1);
    if (text.empty() || text.front() == '+') return false;
    for (char& c : text) {
        if (c == 'D' || c == 'd') c = 'E';
        // Only digits, one sign per part, the point and the exponent letter.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e'))
            return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

SDemGrid readDemGrid(std::string_view bytes, const std::function<void(int, const SDemGrid&)>& onProfile)
{
    // This one check covers every header field read below, the last of which ends at byte 864.
    if (bytes.size() < kBlockSize) throw CDemError("is truncated in its A record");
    SDemGrid grid;
    SDemARecord& a = grid.header;
    a.fileName = std::string(bytes.substr(0, kFileNameWidth));
    while (!a.fileName.empty() && (a.fileName.back() == ' ' || a.fileName.back() == '\0')) a.fileName.pop_back();

    const struct {
        size_t offset;
        double* value;
    } reals[] = {{kSouthWestX, &a.southWestX},     {kSouthWestY, &a.southWestY},  {kNorthEastX, &a.northEastX},
                 {kNorthEastY, &a.northEastY},     {kMinElevation, &a.minElevation}, {kMaxElevation, &a.maxElevation}};
    for (const auto& real : reals) {
        if (!parseDemReal(bytes.substr(real.offset, kRealWidth), *real.value))
            throw CDemError("has a bad number at byte " + std::to_string(real.offset) + " of its A record");
    }
    // Elevations are 16-bit; limits beyond them cannot describe the grid.
    if (std::fabs(a.minElevation) >= 2147483648.0 || std::fabs(a.maxElevation) >= 2147483648.0)
        throw CDemError("has a bad elevation range in its A record");
    if (!parseCount(bytes.substr(kColumnCount, kCountWidth), a.samples))
        throw CDemError("has a bad profile count in its A record");

    size_t position = kBlockSize;
    for (int p = 0; p < a.samples; ++p) {
        const std::string profileName = "profile " + std::to_string(p + 1);
        // The subtraction is unsigned and relies on position never passing the end, which the
        // clamp at the bottom of the loop ensures.
        if (bytes.size() - position < kProfileHeaderSize) throw CDemError("is truncated in " + profileName);
        int count = 0;
        if (!parseCount(bytes.substr(position + kProfileRowCount, kCountWidth), count))
            throw CDemError("has a bad elevation count in " + profileName);
        if (p == 0) {
            // Each elevation needs a character and a separator, so a file
            // too short for the grid is refused before the grid is made.
            const size_t least = static_cast<size_t>(a.samples - 1) * kBlockSize + kProfileHeaderSize +
                                 2 * static_cast<size_t>(count) - 1;
            // For 3 profiles of 5 elevations, least is 2 * 1024 + 144 + 9 = 2201 bytes after the A
            // record; the last profile need not fill its block.
            if (bytes.size() - position < least) throw CDemError("is truncated in " + profileName);
            grid.rows = count;
            grid.heights.assign(static_cast<size_t>(a.samples) * static_cast<size_t>(count), 0);
        } else if (count != grid.rows) {
            throw CDemError("has " + std::to_string(count) + " elevations in " + profileName + " instead of " +
                            std::to_string(grid.rows));
        }
        position += kProfileHeaderSize;

        for (int i = 0; i < count; ++i) {
            while (position < bytes.size() && bytes[position] == ' ') ++position;
            const size_t start = position;
            while (position < bytes.size() && bytes[position] != ' ') ++position;
            if (start == position) throw CDemError("is truncated in " + profileName);
            long long value = 0;
            // Only a space ends a token, so a line break among the elevations becomes part of one
            // and fails the parse.
            if (position - start > kMaxTokenLength || !parseInteger(bytes.substr(start, position - start), value))
                throw CDemError("has a bad elevation in " + profileName);
            // South to north: elevation i belongs to row count - 1 - i.
            const size_t row = static_cast<size_t>(count - 1 - i);
            // In a grid of 3 columns and 4 rows, the first elevation of profile 1 lands in row 3,
            // at index 3 * 3 + 1 = 10. Only the low 16 bits are kept, so 40000 is stored as
            // -25536.
            grid.heights[row * static_cast<size_t>(a.samples) + static_cast<size_t>(p)] =
                static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFF));
        }
        // The next profile starts on the next block boundary.
        position = (position + kBlockSize - 1) / kBlockSize * kBlockSize;
        // The last block may be short, and rounding up would then step past the end.
        if (position > bytes.size()) position = bytes.size();
        // The callback sees a grid whose later columns are still zero.
        if (onProfile) onProfile(p, grid);
    }
    return grid;
}

}  // namespace tools
