/*
 * Stores, compares, cuts, formats and fills the engine's byte strings. Apart from clear and the
 * case mapping, text changes end in setText or appendBytes, which choose the inline or heap buffer
 * and keep length, capacity and final NUL in step. Numbers are turned into text first and then
 * take the same path. The word routines copy the word out before removeRange rebuilds what is
 * left. Precision and placeholder number live beside the text, and setText leaves both alone.
 */
#include "foundation/text/vrk_str.h"

#include "foundation/streams/stream_number.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Characters compared as signed bytes, optionally through the runtime's
// single-byte upper-case mapping. count < 0 compares without a limit.
int compareBytes(const char* a, int lengthA, const char* b, int lengthB, int count,
                 bool caseSensitive)
{
    int i = 0;
    while (i < lengthA && i < lengthB && (count < 0 || i < count)) {
        // As signed values, bytes from 0x80 up are negative: 0xE9 is -23 and sorts before 'A'
        // (65).
        auto ca = static_cast<signed char>(a[i]);
        auto cb = static_cast<signed char>(b[i]);
        if (!caseSensitive) {
            // toupper is undefined for negative values other than EOF, hence the detour through
            // unsigned char.
            ca = static_cast<signed char>(std::toupper(static_cast<unsigned char>(ca)));
            cb = static_cast<signed char>(std::toupper(static_cast<unsigned char>(cb)));
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
    }
    // This must come before the length test: "abcd" and "abcxyz" with count 3 are equal although
    // their lengths differ.
    if (count >= 0 && i >= count) return 0;
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

}  // namespace

// ---- construction ----

VRKStr::VRKStr() = default;

// The hexadecimal flag is not copied, so a copy formats later ints in decimal.
VRKStr::VRKStr(const VRKStr& other) { assign(other); }

VRKStr::VRKStr(const char* text) { assign(text); }

// The flag has to be set before the body runs, because assign(int) reads it to format the value.
VRKStr::VRKStr(int value, bool hexadecimal) : mHexadecimal(hexadecimal) { assign(value); }

VRKStr::VRKStr(float value, int16_t precision) : mPrecision(precision) { assign(value); }

VRKStr::VRKStr(double value, int16_t precision) : mPrecision(precision)
{
    assign(static_cast<float>(value));
}

VRKStr::VRKStr(const VRKStr& other, int count)
{
    assign(other);
    // assign has already taken over the placeholder number and precision; the cut changes the text
    // alone. A negative count gives an empty string, and one beyond the length keeps everything.
    if (count < mLength) setText(getText(), count < 0 ? 0 : count);
}

VRKStr::~VRKStr() { delete[] mHeap; }

// ---- text storage ----

void VRKStr::setText(const char* text, int length)
{
    // Seven characters and the NUL fit inline; eight need a heap buffer of nine bytes. The source
    // may overlap mInline or lie in mHeap, so memmove is used and the heap buffer is freed after
    // the copy.
    if (length + 1 <= kInlineSize) {
        std::memmove(mInline, text, static_cast<size_t>(length));
        mInline[length] = '\0';
        delete[] mHeap;
        mHeap = nullptr;
        mCapacity = 0;
        mLength = length;
        return;
    }
    // The new buffer is filled before the old one is freed: text may lie in it.
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    // Raised before any member changes, so the old text survives a failed allocation.
    if (!buffer) VRK_RAISE("Cannot allocate new array", gMsgOutOfMemory);
    std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = '\0';
    delete[] mHeap;
    mHeap = buffer;
    mCapacity = length + 1;
    mLength = length;
    mInline[0] = '\0';
}

void VRKStr::appendBytes(const char* text, int length)
{
    // A null text arrives here with length 0 and must leave before the copies below.
    if (length <= 0) return;
    const int total = mLength + length;
    // A heap buffer exists only for texts of eight characters or more, so a total that fits inline
    // means the present text is inline too.
    if (total + 1 <= kInlineSize) {
        std::memmove(mInline + mLength, text, static_cast<size_t>(length));
        mInline[total] = '\0';
        mLength = total;
        return;
    }
    char* buffer = new (std::nothrow) char[static_cast<size_t>(total) + 1];
    if (!buffer) VRK_RAISE("Cannot allocate new array", gMsgOutOfMemory);
    // Both parts are copied before the old buffer goes, which lets a string be appended to itself.
    std::memcpy(buffer, getText(), static_cast<size_t>(mLength));
    std::memcpy(buffer + mLength, text, static_cast<size_t>(length));
    buffer[total] = '\0';
    delete[] mHeap;
    mHeap = buffer;
    mCapacity = total + 1;
    mLength = total;
    mInline[0] = '\0';
}

void VRKStr::clear()
{
    delete[] mHeap;
    mHeap = nullptr;
    mCapacity = 0;
    mLength = 0;
    mInline[0] = '\0';
    // Precision and the hexadecimal flag survive a clear.
    mNextPlaceholder = 1;
}

// ---- conversions ----

int VRKStr::toInt() const { return streamToInt(getText()); }

double VRKStr::toDouble() const { return streamToDouble(getText()); }

std::string VRKStr::formatInt(int value, bool hexadecimal)
{
    // The longest 32-bit result, "-2147483648", takes 12 bytes with its NUL.
    char text[16];
    if (hexadecimal)
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string VRKStr::formatFloat(float value, int precision)
{
    // The same fixed-decimal text as the streams' number fields; at most 40
    // decimals (a longer text is more than a string number may hold anyway).
    char fixed[400];
    // Both negative settings ask for six decimals; the trimmed one is then shortened below.
    formatFixedDecimals(value, precision >= 0 ? precision : 6, fixed, sizeof fixed);
    std::string text = fixed;
    // 1.5 goes from "1.500000" to "1.5", and 100 from "100.000000" to "100." and then "100". The
    // point stops the loop, so zeros of the integer part are kept.
    if (precision == kPrecisionTrimmed) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// ---- case and comparison ----

void VRKStr::toUpper()
{
    char* text = mHeap ? mHeap : mInline;
    for (int i = 0; i < mLength; ++i)
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

void VRKStr::toLower()
{
    char* text = mHeap ? mHeap : mInline;
    for (int i = 0; i < mLength; ++i)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

int VRKStr::textLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int VRKStr::compare(const VRKStr& other, bool caseSensitive) const
{
    return compareBytes(getText(), mLength, other.getText(), other.mLength, -1, caseSensitive);
}

int VRKStr::compare(const char* text, bool caseSensitive) const
{
    // A null text compares as an empty string.
    return compareBytes(getText(), mLength, text ? text : "", textLength(text), -1, caseSensitive);
}

int VRKStr::compareN(const VRKStr& other, int count, bool caseSensitive) const
{
    // compareBytes takes a negative count as "no limit", so it is raised to 0 here, which makes
    // any two strings equal.
    if (count < 0) count = 0;
    return compareBytes(getText(), mLength, other.getText(), other.mLength, count, caseSensitive);
}

int VRKStr::compareN(const char* text, int count, bool caseSensitive) const
{
    if (count < 0) count = 0;
    return compareBytes(getText(), mLength, text ? text : "", textLength(text), count,
                        caseSensitive);
}

// ---- words and ranges ----

VRKStr VRKStr::splitFirstWord()
{
    VRKStr word;
    splitFirstWordInto(word);
    return word;
}

void VRKStr::splitFirstWordInto(VRKStr& out)
{
    const char* text = getText();
    int separator = 0;
    while (separator < mLength && !isSeparator(text[separator])) ++separator;
    // The word keeps this string's next-placeholder number and precision.
    VRKStr word(*this, separator);
    // The range includes the separator: "add box" gives "add" and leaves "box", while " box" gives
    // an empty word and leaves "box". When no separator is left, clear also sets this string's
    // placeholder number back to 1.
    if (separator < mLength)
        removeRange(0, separator);
    else
        clear();
    // Assigned last, so out ends up with the word even when it is this same string.
    out.assign(word);
}

void VRKStr::splitWords(StringList& out) const
{
    const char* text = getText();
    int start = 0;
    while (start < mLength) {
        int end = start;
        while (end < mLength && !isSeparator(text[end])) ++end;
        // Runs of separators yield no empty words here, unlike repeated calls of splitFirstWord:
        // "a  bc" gives just "a" and "bc".
        if (end > start) {
            auto* word = new VRKStr;
            word->setText(text + start, end - start);
            out.add(word);
        }
        start = end + 1;
    }
}

VRKStr VRKStr::substring(int start, int end, bool cut)
{
    // For an empty string end becomes -1, so the start > end test below returns an empty result.
    if (end == -1 || end >= mLength) end = mLength - 1;
    if (start < 0) start = 0;
    VRKStr result;
    if (start > end) return result;
    result.setText(getText() + start, end - start + 1);
    // The copy is taken first because removeRange replaces the buffer. Cutting 1..3 from "abcdef"
    // returns "bcd" and leaves "aef".
    if (cut) removeRange(start, end);
    return result;
}

void VRKStr::removeRange(int start, int end)
{
    if (end == -1 || end >= mLength) end = mLength - 1;
    if (start < 0) start = 0;
    if (end < start) return;
    // The kept pieces are joined in a separate string, as setText takes one contiguous source.
    std::string rest(getText(), static_cast<size_t>(start));
    rest.append(getText() + end + 1, static_cast<size_t>(mLength - end - 1));
    setText(rest.data(), static_cast<int>(rest.size()));
}

void VRKStr::trimRight()
{
    int length = mLength;
    while (length > 0 && isSeparator(getText()[length - 1])) --length;
    // Skipping the unchanged case avoids a needless reallocation of a heap text.
    if (length != mLength) setText(getText(), length);
}

char VRKStr::trimLeft()
{
    int skip = 0;
    while (skip < mLength && isSeparator(getText()[skip])) ++skip;
    // The source lies inside this string's own buffer, which setText allows for.
    if (skip > 0) setText(getText() + skip, mLength - skip);
    return getText()[0];
}

int VRKStr::findChar(char c) const
{
    const char* text = getText();
    for (int i = 0; i < mLength; ++i)
        if (text[i] == c) return i;
    // Not -1, which substring and removeRange read as "the last character".
    return -2;
}

// ---- assignment, appending, concatenation ----

void VRKStr::assign(const VRKStr& other)
{
    if (&other == this) return;
    setText(other.getText(), other.mLength);
    mNextPlaceholder = other.mNextPlaceholder;
    mPrecision = other.mPrecision;
}

void VRKStr::assign(const char* text)
{
    // Assigning a string's own text pointer does nothing at all; even the placeholder number
    // stays. getText is never null, so a null text passes on to the next test.
    if (text == getText()) return;
    if (!text) {
        clear();
        return;
    }
    setText(text, textLength(text));
    mNextPlaceholder = 1;
}

// Number assignments go through the const char* overload and therefore reset the placeholder
// number too; the precision stays for the next value.
void VRKStr::assign(float value) { assign(formatFloat(value, mPrecision).c_str()); }

void VRKStr::assign(int value) { assign(formatInt(value, mHexadecimal).c_str()); }

void VRKStr::append(const VRKStr& other) { appendBytes(other.getText(), other.mLength); }

void VRKStr::append(const char* text) { appendBytes(text, textLength(text)); }

void VRKStr::append(char c) { appendBytes(&c, 1); }

void VRKStr::append(float value)
{
    // Unlike assign, appending a number leaves the placeholder number as it is.
    const std::string text = formatFloat(value, mPrecision);
    appendBytes(text.data(), static_cast<int>(text.size()));
}

void VRKStr::append(int value)
{
    const std::string text = formatInt(value, mHexadecimal);
    appendBytes(text.data(), static_cast<int>(text.size()));
}

VRKStr VRKStr::concat(const VRKStr& other) const
{
    // The copy carries this string's placeholder number and precision into the result.
    VRKStr result(*this);
    result.append(other);
    return result;
}

VRKStr VRKStr::concat(const char* text) const
{
    VRKStr result(*this);
    result.append(text);
    return result;
}

VRKStr VRKStr::concat(char c) const
{
    VRKStr result(*this);
    result.append(c);
    return result;
}

// The number is formatted with this string's settings; the copy does not
// carry the hexadecimal flag.
VRKStr VRKStr::concat(float value) const { return concat(formatFloat(value, mPrecision).c_str()); }

VRKStr VRKStr::concat(int value) const { return concat(formatInt(value, mHexadecimal).c_str()); }

char VRKStr::charAt(int index) const
{
    if (index < 0 || index > mLength) VRK_RAISE("Index out of range", gMsgUnexpectedError);
    return getText()[index];
}

// ---- placeholders ----

void VRKStr::substitute(float value) { substitute(VRKStr(formatFloat(value, mPrecision).c_str())); }

void VRKStr::substitute(int value) { substitute(VRKStr(formatInt(value, false).c_str())); }

// The temporary copies the text first, so it may point into this string; a null text fills the
// placeholder with nothing.
void VRKStr::substitute(const char* text) { substitute(VRKStr(text)); }

void VRKStr::substitute(const VRKStr& value)
{
    if (mLength >= 3) {
        const char* text = getText();
        // Each call scans from the start, so placeholders may stand in any order, as in "<<2>> of
        // <<1>>".
        for (int p = 0; p < mLength - 1; ++p) {
            if (text[p] != '<' || text[p + 1] != '<') continue;
            int q = p + 2;
            // The placeholder's number, compared as a 16-bit value.
            uint16_t number = 0;
            while (q < mLength && std::isdigit(static_cast<unsigned char>(text[q]))) {
                // The value wraps at 65536, so "<<65537>>" counts as number 1.
                number = static_cast<uint16_t>(number * 10 + (text[q] - '0'));
                ++q;
            }
            if (static_cast<int16_t>(number) != mNextPlaceholder) continue;
            // A "<<n" without a closing ">>" is not a placeholder.
            int close = q;
            while (close < mLength - 1 && !(text[close] == '>' && text[close + 1] == '>')) ++close;
            // Text between the number and ">>" goes with the placeholder: in "a<<1 x>>b" p is 1
            // and close is 6, which keeps "a" and "b" around the value.
            if (close >= mLength - 1) continue;
            std::string filled(text, static_cast<size_t>(p));
            filled.append(value.getText(), static_cast<size_t>(value.mLength));
            filled.append(text + close + 2, static_cast<size_t>(mLength - close - 2));
            // This replaces the buffer that text points into, so the loop must end here.
            setText(filled.data(), static_cast<int>(filled.size()));
            break;
        }
    }
    // Advancing without a match keeps later values tied to their own numbers when a message leaves
    // one out.
    ++mNextPlaceholder;
}

// ---- copies out ----

void VRKStr::copyTo(char* buffer, int count) const
{
    // For "abc" the limit is 4 bytes. A count of 3 copies the letters without a NUL, so a caller
    // that needs one must ask for length + 1.
    if (count > bufferSize()) count = bufferSize();
    if (count <= 0) return;
    std::memcpy(buffer, getText(), static_cast<size_t>(count));
}

char* VRKStr::duplicate() const
{
    // bufferSize includes the NUL, so the copy is terminated. Unlike setText, a failed allocation
    // here throws std::bad_alloc.
    char* copy = new char[static_cast<size_t>(bufferSize())];
    std::memcpy(copy, getText(), static_cast<size_t>(bufferSize()));
    return copy;
}
