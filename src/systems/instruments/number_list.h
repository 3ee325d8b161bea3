#pragma once
// A list item of port or engine numbers: a count, then that many ints.
#include <cstdint>
#include <vector>

class CStream;

// The most numbers a list may hold; a larger count is a corrupt file.
inline constexpr int32_t kMaxListedNumbers = 1024;

// Replaces the list. A count below 1 or above kMaxListedNumbers reports
// "size>0" and leaves the list empty, its numbers passed over.
void readNumberList(CStream& stream, std::vector<int32_t>& list);
// The item with the count and the numbers; nothing for an empty list.
void writeNumberList(CStream& stream, uint32_t item, const char* comment, const std::vector<int32_t>& list);
