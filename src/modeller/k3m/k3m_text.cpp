/*
 * Builds K3M text in memory: printf-style calls go through one formatter that yields a
 * std::string, and the class appends each result plus CR LF to a single buffer. Callers pass names
 * through the separate cleaner themselves, since neither line() nor raw() does so.
 */
#include "modeller/k3m/k3m_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace modeller {

namespace {

std::string vformat(const char* format, va_list args)
{
    // The first vsnprintf uses up args, so the second pass needs this copy. A length of 255 still
    // fits the small buffer with its terminator; 256 takes the second pass.
    va_list again;
    va_copy(again, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return {};
    }
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(again);
        return std::string(small, static_cast<size_t>(length));
    }
    std::vector<char> big(static_cast<size_t>(length) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    return std::string(big.data(), static_cast<size_t>(length));
}

}  // namespace

std::string k3mFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

std::string k3mSafeName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        if (c == '"') c = '\'';
        else if (c == '\r' || c == '\n') c = ' ';
    }
    return safe;
}

void CK3mText::line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text_ += vformat(format, args);
    va_end(args);
    text_ += "\r\n";
}

void CK3mText::raw(const std::string& text)
{
    text_ += text;
    text_ += "\r\n";
}

void CK3mText::section(const char* keyword, int count) { line("%s %d", keyword, count); }

}  // namespace modeller
