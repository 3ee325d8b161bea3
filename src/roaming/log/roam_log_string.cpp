/*
 * Builds log text in a fixed buffer that stays terminated however much is put in. Numbers are
 * formatted first and then take the same path as text: Append cuts at the end of the buffer, and
 * Substitute rebuilds the whole string in a temporary and stores it through Assign, so the same
 * limit holds there.
 */
#include "roaming/log/roam_log_string.h"

#include <cstdio>
#include <cstring>
#include <string>

void ROAM_LogString::Assign(const char* text)
{
    mLength = 0;
    mText[0] = '\0';
    mNextPlaceholder = 1;
    Append(text);
}

void ROAM_LogString::Append(const char* text)
{
    if (!text) return;
    const size_t room = static_cast<size_t>(kMostCharacters - mLength);
    // At most 1,023 - mLength bytes are looked at and copied, so the terminator lands at index
    // 1,023 at the latest.
    const size_t count = strnlen(text, room);
    std::memcpy(mText + mLength, text, count);
    mLength = static_cast<int16_t>(mLength + static_cast<int16_t>(count));
    mText[mLength] = '\0';
}

void ROAM_LogString::Append(char c)
{
    const char text[2] = {c, '\0'};
    Append(text);
}

void ROAM_LogString::AppendNumber(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, mHex ? "%X" : "%d", value);
    Append(text);
}

void ROAM_LogString::Substitute(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, mHex ? "%X" : "%d", value);
    Substitute(static_cast<const char*>(text));
}

void ROAM_LogString::Substitute(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, mHex ? "%X" : "%u", value);
    Substitute(static_cast<const char*>(text));
}

void ROAM_LogString::Substitute(const char* value)
{
    const int16_t number = mNextPlaceholder++;
    if (mLength <= 2) return;
    const std::string text(mText, static_cast<size_t>(mLength));
    // The first "<<digits>>" whose number is the one due.
    size_t open = text.find("<<");
    while (open != std::string::npos) {
        size_t end = open + 2;
        long found = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && found < 100000)
            found = found * 10 + (text[end++] - '0');
        // Comparing the whole number keeps value 1 out of "<<10>>", which reads as 10.
        if (end > open + 2 && found == number) break;
        open = text.find("<<", open + 2);
    }
    if (open == std::string::npos) return;
    const size_t close = text.find(">>", open + 2);
    if (close == std::string::npos) return;
    const std::string result = text.substr(0, open) + (value ? value : "") + text.substr(close + 2);
    // Assign sets the count back to 1, so it is saved here and restored afterwards.
    const int16_t next = mNextPlaceholder;
    Assign(result.c_str());
    mNextPlaceholder = next;
}

void ROAM_LogString::_char::Apply(ROAM_LogString& string) const
{
    char text[5] = {};
    const int width = mWidth < 0 ? 0 : (mWidth > 4 ? 4 : mWidth);
    for (int i = 0; i < width; ++i) {
        // For 0x41424344 at width 4 the shifts are 24, 16, 8 and 0, giving "ABCD"; at width 2 they
        // are 8 and 0, giving "CD".
        const auto byte = static_cast<uint8_t>(mValue >> (8 * (width - 1 - i)));
        text[i] = byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '~';
    }
    string.Substitute(static_cast<const char*>(text));
}
