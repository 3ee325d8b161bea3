#pragma once
// Text joined from pieces, for the names and lines tests make in loops
// ("t12.raw", "K101").
//
// Appended piece by piece in a function GCC does not inline: at -O3, GCC 12
// takes the short-string copies that std::string's operator+ inlines into a
// caller for overruns (-Warray-bounds, -Wstringop-overflow), from sizes it
// wrongly derives from the caller's constants and loops.
#include <initializer_list>
#include <string>
#include <string_view>

namespace test_support {

[[gnu::noinline]] inline std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

// The prefix, the number in decimal, then the suffix.
inline std::string numbered(const char* prefix, long long number, const char* suffix = "")
{
    return joined({prefix, std::to_string(number), suffix});
}

} // namespace test_support
