/*
 * Moves a single cursor, mPosition, through text owned by the caller. The reads for integer, real
 * and label put the cursor back when they fail, so a caller can try another form at the same
 * place; word, find and findEither use up what they pass. Only line starts exactly at the cursor,
 * the others first step over blanks.
 */
#include "tools/mesh_scanner.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tools {

bool isMeshBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void CMeshScanner::skipBlanks()
{
    while (mPosition < mText.size() && isMeshBlank(mText[mPosition])) ++mPosition;
}

bool CMeshScanner::atEnd()
{
    skipBlanks();
    return mPosition >= mText.size();
}

// At the end of the text out becomes empty and the cursor stays at the end.
bool CMeshScanner::word(std::string& out)
{
    skipBlanks();
    const size_t start = mPosition;
    while (mPosition < mText.size() && !isMeshBlank(mText[mPosition])) ++mPosition;
    out.assign(mText, start, mPosition - start);
    return mPosition > start;
}

bool CMeshScanner::integer(int& out)
{
    const size_t saved = mPosition;
    skipBlanks();
    // Looks ahead for a digit after the sign, because strtol returns 0 both for "0" and for text
    // that is no number. The conversion itself starts at the sign.
    size_t at = mPosition;
    if (at < mText.size() && (mText[at] == '+' || mText[at] == '-')) ++at;
    if (at >= mText.size() || mText[at] < '0' || mText[at] > '9') {
        mPosition = saved;
        return false;
    }
    // The text is NUL-terminated, so strtol stops inside it.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(mText.c_str() + mPosition, &end, 10);
    // ERANGE covers values too big for long; the int limits matter where long is wider than int.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        mPosition = saved;
        return false;
    }
    out = static_cast<int>(value);
    // Stops right after the last digit: "12,5" gives 12 and leaves the cursor on the comma.
    mPosition = static_cast<size_t>(end - mText.c_str());
    return true;
}

bool CMeshScanner::real(float& out)
{
    const size_t saved = mPosition;
    skipBlanks();
    size_t at = mPosition;
    if (at < mText.size() && (mText[at] == '+' || mText[at] == '-')) ++at;
    if (at < mText.size() && mText[at] == '.') ++at;
    // Only decimal forms: no "inf", "nan" or hexadecimal numbers.
    const bool digit = at < mText.size() && mText[at] >= '0' && mText[at] <= '9';
    // strtof would read "0x10" as hexadecimal, so that prefix is refused beforehand.
    const bool hex = digit && mText[at] == '0' && at + 1 < mText.size() && (mText[at + 1] == 'x' || mText[at + 1] == 'X');
    if (!digit || hex) {
        mPosition = saved;
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(mText.c_str() + mPosition, &end);
    // A number too large for float comes back as infinity, so "1e99" is refused like a missing
    // number.
    if (!std::isfinite(value)) {
        mPosition = saved;
        return false;
    }
    out = value;
    mPosition = static_cast<size_t>(end - mText.c_str());
    return true;
}

// No blank has to follow the label: "X:" matches the start of "X:12.5" and leaves the cursor on
// the 1.
bool CMeshScanner::label(std::string_view text)
{
    const size_t saved = mPosition;
    skipBlanks();
    if (mText.compare(mPosition, text.size(), text) == 0) {
        mPosition += text.size();
        return true;
    }
    mPosition = saved;
    return false;
}

bool CMeshScanner::quoted(std::string& out)
{
    skipBlanks();
    if (mPosition >= mText.size()) return false;
    if (mText[mPosition] != '"') return word(out);
    // A name without its closing quote ends at the line feed, which stays unread. Two quotes side
    // by side give an empty name and still succeed.
    const size_t start = ++mPosition;
    while (mPosition < mText.size() && mText[mPosition] != '"' && mText[mPosition] != '\n') ++mPosition;
    out.assign(mText, start, mPosition - start);
    if (mPosition < mText.size() && mText[mPosition] == '"') ++mPosition;
    return true;
}

bool CMeshScanner::line(std::string& out)
{
    if (mPosition >= mText.size()) return false;
    size_t end = mText.find('\n', mPosition);
    end = end == std::string::npos ? mText.size() : end + 1;
    out.assign(mText, mPosition, end - mPosition);
    mPosition = end;
    return true;
}

// Compares whole words, so a keyword with a colon attached does not match the bare one. On failure
// the rest of the text has been consumed.
bool CMeshScanner::find(std::string_view keyword)
{
    std::string next;
    while (word(next)) {
        if (next == keyword) return true;
    }
    return false;
}

int CMeshScanner::findEither(std::string_view first, std::string_view second)
{
    std::string next;
    while (word(next)) {
        if (next == first) return 1;
        if (next == second) return 2;
    }
    return 0;
}

}  // namespace tools
