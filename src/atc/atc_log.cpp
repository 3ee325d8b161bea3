#include "atc/atc_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/path.h"
#include "shell/startup/settings.h"

void writeATCLog(const char* format, ...)
{
    if (useATCLog == 0) return;
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);

    // One entry, one line, whatever its format or its message texts end or
    // hold: line breaks inside become blanks, and the line ends in exactly
    // one line feed.
    std::string line(text.data());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';

    const std::string path = platform::resolvePath("atclog.txt");
    // Binary append: the lines end in a bare line feed.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}
