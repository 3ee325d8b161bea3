#pragma once
// The files of the shape tools in the models folder: read whole through the
// archive file system, written whole by replacing the file on disk, and read
// back line by line as the C library's line reader would give them.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kModelsFolder = "models";

// The whole file folder\name; false when it cannot be opened.
bool readFolderFile(const char* folder, const std::string& name, std::string& bytes);
// Writes folder\name on disk in one piece (a failure leaves the old file and
// no temporary); false when the file cannot be written.
bool writeFolderFile(const char* folder, const std::string& name, std::string_view bytes);

// Lines of a text file, each without its line end ("\n" or "\r\n").
class CTextLines {
public:
    explicit CTextLines(std::string text) : mText(std::move(text)) {}
    // The next line; false at the end of the text.
    bool next(std::string& line);
    // Skips one line; false at the end of the text.
    bool skip()
    {
        std::string ignored;
        return next(ignored);
    }
    // The number of the line next() gave last, from 1 (0 before the first).
    size_t lineNumber() const { return mLine; }

private:
    std::string mText;
    size_t mPos = 0;
    size_t mLine = 0;
};

// The name in upper case (ASCII letters only).
std::string upperName(std::string name);
// A typed name without a dot and of at most 8 characters gets the extension.
std::string completeExtension(const std::string& name, const char* extension);
// Appends printf output to a string.
void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatList(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
