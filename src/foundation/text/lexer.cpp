/*
 * Takes words off a command line and cuts leading pieces off raw character arrays. CLexer leaves
 * the splitting to VRKStr, while the two free functions edit the caller's array in place and
 * return static buffers that later calls overwrite.
 */
#include "foundation/text/lexer.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors/vrk_exception.h"

namespace {
constexpr std::size_t kBufferSize = 256;  // 255 characters and the NUL
char gRemovedChars[kBufferSize];
char gSplitPart[kBufferSize];
}  // namespace

CLexer& CLexer::operator=(const VRKStr& line)
{
    mLine = line;
    return *this;
}

void CLexer::GetWord(VRKStr& out, int n) const
{
    // Words are split off a copy, which is what leaves mLine whole.
    VRKStr rest(mLine);
    for (int i = 0; i < n; ++i) rest.splitFirstWord();
    rest.splitFirstWordInto(out);
}

void CLexer::SkipWords(int n)
{
    for (int i = 0; i < n; ++i) mLine.splitFirstWord();
}

char* removeNChars(char* text, int n)
{
    const std::size_t length = std::strlen(text);
    if (length >= kBufferSize) {
        VRK_RAISE("removeNChars: string too big", gMsgUnexpectedError);
    }
    // A count beyond the text takes the whole text.
    const std::size_t count = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), length);
    std::memcpy(gRemovedChars, text, count);
    gRemovedChars[count] = '\0';
    std::memmove(text, text + count, length - count);
    // For "abcdef" and n = 2, "cdef" moves down and the two stale bytes behind it are cleared.
    std::memset(text + length - count, 0, count);
    return gRemovedChars;
}

char* splitAtChar(char* text, char separator)
{
    // strchr also finds the terminator, so a NUL separator is sent to the whole-text path.
    if (const char* found = std::strchr(text, separator); found && separator != '\0') {
        const auto before = static_cast<int>(found - text);
        char* part = removeNChars(text, before + 1);
        part[before] = '\0';  // drop the separator
        return part;
    }
    const std::size_t length = std::min(std::strlen(text), kBufferSize - 1);
    std::memcpy(gSplitPart, text, length);
    gSplitPart[length] = '\0';
    text[0] = '\0';
    return gSplitPart;
}
