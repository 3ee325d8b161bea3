#pragma once
// Message lookup: every user-visible literal of the engine passes through
// lookupMessage, which can replace it by a translated text. With no table
// loaded (zavedit loads none) every text comes back unchanged.
#include <string>
#include <utility>
#include <vector>

// The translated text of the entry whose key equals text byte for byte, or
// text itself when there is no table or no such key. The result stays valid
// until the table is replaced.
const char* lookupMessage(const char* text);

// lookupMessage for a text that is used as a printf format: a translation
// whose conversions (in order, flags and widths aside) differ from the
// original's comes back as the original, so a faulty table cannot make a
// formatted message read arguments that were never passed.
const char* lookupFormat(const char* format);

// Room of the table, in pairs.
inline constexpr int kMessageTableSize = 10240;

// Loads the table from (key, translated text) pairs; pairs beyond the table's
// room are dropped. An empty list unloads it.
void setMessageTable(std::vector<std::pair<std::string, std::string>> pairs);
