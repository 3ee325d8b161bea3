#pragma once
// Writing K3M text: every line ends with CR LF as the modellers' text-mode
// streams wrote it, numbers go through printf so "%g" prints as readers of
// the format expect (1.5, 0.00012, 1.2e+06, nan), and names are kept on one
// line inside their quotes.
#include <string>

namespace modeller {

inline constexpr int kK3mFormatVersion = 103;

// printf into a string.
std::string k3mFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A name as the K3M file can carry it: a double quote would end a quoted name
// for every reader and CR or LF would split the line, so '"' becomes '\'' and
// CR and LF a blank.
std::string k3mSafeName(const std::string& name);

// The text of one file, gathered line by line.
class CK3mText {
public:
    // One formatted line followed by CR LF.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A text line written as is (no format), followed by CR LF.
    void raw(const std::string& text);
    // A section header: "keyword count".
    void section(const char* keyword, int count);

    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

}  // namespace modeller
