#pragma once
// STag: the four-character code that names stream items, object types,
// message groups and hardware throughout the program.
//
// In source and data a code is a 32-bit integer whose most significant byte is
// the first character, written as a multi-character constant: 'bgno' is
// 0x62676E6F. In memory and in files it is the four characters in reading
// order followed by a NUL, so a tag is also a five-byte NUL-terminated text
// ("bgno"). Blanks are ordinary characters: 'int ' ends in one, and the empty
// data type of event messages is four blanks.
#include <cstdint>

struct STag {
    // The zero code: four NUL characters.
    constexpr STag() = default;

    // Characters from bits 31..24, 23..16, 15..8 and 7..0 of code; the fifth
    // byte is the NUL.
    constexpr STag(uint32_t code) { store(code); }

    // Stores the four characters of code; the fifth byte stays as it was
    // (it is the NUL every constructor put there).
    constexpr STag& operator=(uint32_t code)
    {
        store(code);
        return *this;
    }

    // The tag of the four characters at `chars`, in reading order; a NUL
    // among them is kept, and so are the characters after it.
    static constexpr STag fromChars(const char* chars)
    {
        STag tag;
        for (int i = 0; i < 4; ++i) tag.mText[i] = chars[i];
        return tag;
    }

    // The packed code, first character in the most significant byte.
    constexpr uint32_t getCode() const
    {
        return (static_cast<uint32_t>(static_cast<uint8_t>(mText[0])) << 24) |
                (static_cast<uint32_t>(static_cast<uint8_t>(mText[1])) << 16) |
                (static_cast<uint32_t>(static_cast<uint8_t>(mText[2])) << 8) |
                static_cast<uint32_t>(static_cast<uint8_t>(mText[3]));
    }

    // The four characters and the NUL. A tag with a NUL among its four
    // characters reads as a shorter text; comparisons still use all four.
    constexpr const char* getText() const { return mText; }

    // All four characters compared, including any after an inner NUL.
    constexpr bool operator==(const STag& other) const { return getCode() == other.getCode(); }
    constexpr bool operator==(uint32_t code) const { return *this == STag(code); }
    constexpr bool operator!=(const STag& other) const { return !(*this == other); }
    constexpr bool operator!=(uint32_t code) const { return !(*this == STag(code)); }

private:
    constexpr void store(uint32_t code)
    {
        mText[0] = static_cast<char>(code >> 24);
        mText[1] = static_cast<char>(code >> 16);
        mText[2] = static_cast<char>(code >> 8);
        mText[3] = static_cast<char>(code);
    }

    char mText[5] = {0, 0, 0, 0, 0};
};

static_assert(sizeof(STag) == 5, "a tag is its four characters and a NUL");
