#include "foundation/text/message_lookup.h"

#include <algorithm>
#include <cstring>

namespace {
struct SMessageTable {
    std::vector<std::pair<std::string, std::string>> pairs;  // sorted by key, byte order
    bool loaded = false;
};

SMessageTable& table()
{
    static SMessageTable sTable;
    return sTable;
}
// The conversions of a format in order, each as its length letters and its
// conversion letter ('%%' is none, a '*' width or precision counts as an int
// argument); a '%' that ends the text never matches anything.
std::string conversions(const char* format)
{
    std::string letters;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        for (; *p && std::strchr("-+ #0123456789.*", *p); ++p) {
            if (*p == '*') letters += '*';
        }
        for (; *p && std::strchr("hlLqjzt", *p); ++p) letters += *p;
        if (!*p) return letters + "%end";
        letters += *p;
        letters += ' ';
    }
    return letters;
}
}  // namespace

const char* lookupMessage(const char* text)
{
    const SMessageTable& t = table();
    if (!t.loaded || !text) return text;
    auto it = std::lower_bound(t.pairs.begin(), t.pairs.end(), text,
                               [](const auto& entry, const char* key) {
                                   return std::strcmp(entry.first.c_str(), key) < 0;
                               });
    if (it == t.pairs.end() || it->first != text) return text;
    return it->second.c_str();
}

void setMessageTable(std::vector<std::pair<std::string, std::string>> pairs)
{
    SMessageTable& t = table();
    if (pairs.size() > static_cast<size_t>(kMessageTableSize)) pairs.resize(kMessageTableSize);
    // std::string compares as unsigned bytes, the same order strcmp gives.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    t.pairs = std::move(pairs);
    t.loaded = !t.pairs.empty();
}

const char* lookupFormat(const char* format)
{
    const char* translated = lookupMessage(format);
    if (translated == format || !format) return translated;
    return conversions(translated) == conversions(format) ? translated : format;
}
