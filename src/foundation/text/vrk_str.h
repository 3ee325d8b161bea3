#pragma once
// VRKStr: the engine's byte string. Texts of up to 7 characters live inside the
// object; longer ones get a heap buffer of exactly length + 1 bytes (no spare
// capacity, so every lengthening reallocates). The string formats numbers
// itself and fills numbered placeholders "<<1>>", "<<2>>" ... of message texts
// one after the other.
#include <cstdint>
#include <string>

class StringList;

class VRKStr {
public:
    // Bytes of the inline buffer, the terminating NUL included.
    static constexpr int kInlineSize = 8;
    // Float precisions: six decimals; six decimals with trailing zeros (and a
    // trailing point) removed. Zero or more means that many decimals.
    static constexpr int16_t kPrecisionDefault = -1;
    static constexpr int16_t kPrecisionTrimmed = -2;

    VRKStr();
    VRKStr(const VRKStr& other);
    VRKStr(const char* text);
    VRKStr(int value, bool hexadecimal);
    VRKStr(float value, int16_t precision);
    // Doubles are formatted as the floats they narrow to.
    VRKStr(double value, int16_t precision);
    // A copy of other cut to its first count characters.
    VRKStr(const VRKStr& other, int count);
    ~VRKStr();

    VRKStr& operator=(const VRKStr& other)
    {
        assign(other);
        return *this;
    }
    VRKStr& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // Always NUL-terminated.
    const char* getText() const { return mHeap ? mHeap : mInline; }
    int getLength() const { return mLength; }
    // Size of the heap buffer in bytes; 0 while the text is inline.
    int getCapacity() const { return mCapacity; }
    int16_t getNextPlaceholder() const { return mNextPlaceholder; }
    int16_t getPrecision() const { return mPrecision; }
    bool isHexadecimal() const { return mHexadecimal; }

    // The text as a decimal integer (leading white space, optional sign, up to
    // the first other character; 0 when there is no number; clamped to int).
    int toInt() const;
    // The text as a decimal floating-point number, 0 when it does not start with one.
    double toDouble() const;

    // Empties the string and sets the next placeholder back to 1.
    void clear();
    void toUpper();
    void toLower();
    static int textLength(const char* text);

    // -1, 0 or 1; characters compared as signed bytes, upper-cased first when
    // caseSensitive is false; a string that is a prefix of the other is smaller.
    int compare(const VRKStr& other, bool caseSensitive) const;
    int compare(const char* text, bool caseSensitive) const;
    int compareN(const VRKStr& other, int count, bool caseSensitive) const;
    int compareN(const char* text, int count, bool caseSensitive) const;

    // The characters that end a word: blank, tab, CR and LF.
    static bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Removes and returns the text up to the first separator; this string
    // keeps what follows that one separator.
    VRKStr splitFirstWord();
    void splitFirstWordInto(VRKStr& out);
    // Appends a new string for every non-empty word to out.
    void splitWords(StringList& out) const;

    // Characters start..end inclusive (end -1 or beyond the text: the last);
    // with cut set they are also removed from this string.
    VRKStr substring(int start, int end, bool cut);
    // Removes characters start..end inclusive (end -1: to the last).
    void removeRange(int start, int end);
    void trimRight();
    // Returns the first remaining character, NUL when none is left.
    char trimLeft();
    // 0-based index of the first occurrence, -2 when there is none.
    int findChar(char c) const;

    // Takes the other's text, next-placeholder number and precision (not its
    // hexadecimal flag).
    void assign(const VRKStr& other);
    // Clears (next placeholder back to 1), then copies the text; null is empty.
    void assign(const char* text);
    void assign(float value);
    void assign(double value) { assign(static_cast<float>(value)); }
    void assign(int value);

    void append(const VRKStr& other);
    void append(const char* text);
    void append(char c);
    void append(float value);
    void append(double value) { append(static_cast<float>(value)); }
    void append(int value);

    VRKStr concat(const VRKStr& other) const;
    VRKStr concat(const char* text) const;
    VRKStr concat(char c) const;
    VRKStr concat(float value) const;
    VRKStr concat(double value) const { return concat(static_cast<float>(value)); }
    VRKStr concat(int value) const;

    bool operator==(const VRKStr& other) const { return compare(other, true) == 0; }
    bool operator==(const char* text) const { return compare(text, true) == 0; }
    bool operator!=(const VRKStr& other) const { return compare(other, true) != 0; }
    bool operator!=(const char* text) const { return compare(text, true) != 0; }
    bool operator<=(const VRKStr& other) const { return compare(other, true) <= 0; }
    bool operator<=(const char* text) const { return compare(text, true) <= 0; }
    bool operator>=(const VRKStr& other) const { return compare(other, true) >= 0; }
    bool operator>=(const char* text) const { return compare(text, true) >= 0; }
    bool operator<(const VRKStr& other) const { return compare(other, true) < 0; }
    bool operator<(const char* text) const { return compare(text, true) < 0; }
    bool operator>(const VRKStr& other) const { return compare(other, true) > 0; }
    bool operator>(const char* text) const { return compare(text, true) > 0; }

    // The character at index; index == length gives the NUL; beyond raises
    // "Index out of range".
    char charAt(int index) const;

    // Fill the next placeholder (see substitute(const VRKStr&)).
    void substitute(float value);
    void substitute(double value) { substitute(static_cast<float>(value)); }
    // Always decimal, whatever the hexadecimal flag.
    void substitute(int value);
    void substitute(const char* text);
    // Replaces the first "<<n>>" whose n equals the next-placeholder number by
    // the value's text; the number then moves on whether or not one matched.
    void substitute(const VRKStr& value);

    // Copies at most count bytes of the text and its NUL into buffer, count
    // first limited to the size of the buffer that holds the text.
    void copyTo(char* buffer, int count) const;
    // A heap copy of the text that the caller frees with delete[].
    char* duplicate() const;

private:
    // Number texts as the string formats them: floats as the streams' fixed
    // decimals (17 significant digits, then rounded half away from zero to
    // the decimals asked for), ints in decimal or upper-case hexadecimal.
    static std::string formatFloat(float value, int precision);
    static std::string formatInt(int value, bool hexadecimal);

    // Replaces the text by the given bytes (which may lie in this string's own
    // buffer), placing it inline or on an exact-size heap buffer.
    void setText(const char* text, int length);
    void appendBytes(const char* text, int length);
    int bufferSize() const { return mHeap ? mCapacity : mLength + 1; }

    char* mHeap = nullptr;
    char mInline[kInlineSize] = {};
    int32_t mCapacity = 0;
    int32_t mLength = 0;
    int16_t mNextPlaceholder = 1;
    int16_t mPrecision = kPrecisionDefault;
    bool mHexadecimal = false;
};
