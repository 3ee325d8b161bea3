#pragma once
// The texts of the viewer's lists: wildcard filters, sizes with thousands
// separators, times, and the folder and file parts of a member's name.
#include <cstdint>
#include <string>
#include <string_view>

namespace casklook {

// '*' matches any run of characters, the empty one too; '?' any one
// character; anything else itself (letters without case unless asked). The
// whole text must match.
bool matchWildcard(std::string_view pattern, std::string_view text, bool caseSensitive);

// 999, 1,000, 1,234,567: groups of three below the first.
std::string formatThousands(int64_t n);

// "%m/%d/%y %I:%M:%S %p" in local time with the C locale's AM and PM; empty
// for a time the calendar cannot show.
std::string formatFileTime(int32_t time);

// The folder part of a member name, with its trailing separator ("ART\"), and
// the file name with extension ("X.PCX").
std::string_view folderPart(std::string_view name);
std::string_view filePart(std::string_view name);

}  // namespace casklook
