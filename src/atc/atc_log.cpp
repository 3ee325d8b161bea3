#include "atc/atc_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/path.h"
#include "shell/startup/settings.h"

void writeATCLog(const char* format, ...)
{
    if (useATCLog == 0) return;
    const std::string path = platform::resolvePath("atclog.txt");
    // Binary append: the lines end in a bare line feed.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fclose(file);
}
