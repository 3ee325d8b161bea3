/*
 * Reads a line from a C stream one byte at a time, so a line may have any length.
 */
#include "foundation/text/file_lines.h"

bool readFileLine(FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}
