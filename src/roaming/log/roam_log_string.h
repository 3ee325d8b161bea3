#pragma once
// ROAM_LogString: the fixed-size text the roaming log builds its entries in.
// It holds at most 1,023 characters and cuts anything longer. Values fill the
// numbered placeholders "<<1>>", "<<2>>" ... in turn, each substitution
// taking the next number whether or not its placeholder is present.
#include <cstdint>

class ROAM_LogString {
public:
    static constexpr int kMostCharacters = 1023;

    // A value that substitutes itself into the next placeholder.
    class ROAM_StringModifier {
    public:
        virtual ~ROAM_StringModifier() = default;
        virtual void Apply(ROAM_LogString& string) const = 0;
    };

    // The low `width` bytes of a value as characters, most significant
    // first: a four-character code shows as its characters. Bytes outside
    // 0x20-0x7E show as "~", so a code received from a peer cannot break a
    // log line.
    class _char : public ROAM_StringModifier {
    public:
        explicit _char(uint32_t value, int16_t width = 4) : mValue(value), mWidth(width) {}
        void Apply(ROAM_LogString& string) const override;

    private:
        uint32_t mValue;
        int16_t mWidth;
    };

    ROAM_LogString() = default;
    ROAM_LogString(const char* text) { Assign(text); }

    // Assigning starts the placeholders at 1 again.
    void Assign(const char* text);
    void Append(const char* text);
    void Append(char c);
    // "%X" with the hex flag, else "%d".
    void AppendNumber(int32_t value);

    // Into the next placeholder: "%X" with the hex flag, else "%d" or "%u".
    void Substitute(int32_t value);
    void Substitute(uint32_t value);
    void Substitute(const char* text);
    void Substitute(const ROAM_StringModifier& modifier) { modifier.Apply(*this); }

    ROAM_LogString& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }
    ROAM_LogString& operator+=(const char* text)
    {
        Append(text);
        return *this;
    }

    const char* GetText() const { return mText; }
    int16_t GetLength() const { return mLength; }
    int16_t GetNextPlaceholder() const { return mNextPlaceholder; }
    void SetHex(bool hex) { mHex = hex ? 1 : 0; }

private:
    char mText[kMostCharacters + 1] = {};
    int16_t mLength = 0;
    int16_t mNextPlaceholder = 1;
    int16_t mHex = 0;
    int16_t mReserved = -1;
};
