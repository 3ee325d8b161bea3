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
