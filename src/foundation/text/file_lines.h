#pragma once
// Line input from C files for the readers of modeller and effect text files.
#include <cstdio>
#include <string>

// One line without its end (a carriage return before the line feed goes
// too, as a text-mode read would drop it); false at the end of the file with
// nothing read.
bool readFileLine(FILE* file, std::string& line);
