#pragma once
// Reading an ASCII scene export the way its formats are laid out: words
// separated by white space, numbers in C's scanf forms, literal labels such
// as "X:", quoted names and whole lines.
#include <string>
#include <string_view>

namespace tools {

class CMeshScanner {
public:
    // text must outlive the scanner.
    explicit CMeshScanner(const std::string& text) : mText(text) { }

    bool atEnd();
    // The next run of non-blank characters; false at the end of the text.
    bool word(std::string& out);
    // A decimal integer with an optional sign (scanf's %d); false, with the
    // position unchanged, when none follows.
    bool integer(int& out);
    // A finite decimal number (scanf's %f); false, position unchanged, when
    // none follows.
    bool real(float& out);
    // Blanks, then exactly label; false, position unchanged, otherwise.
    bool label(std::string_view text);
    // A name in double quotes (which may hold blanks), or a word when no
    // quote follows; false at the end of the text.
    bool quoted(std::string& out);
    // The rest of the current line, its line feed included (fgets).
    bool line(std::string& out);

    // Words up to and including the first that equals keyword; false when
    // the text ends first.
    bool find(std::string_view keyword);
    // Like find for either keyword: 1 or 2 for the one met first, 0 at the end.
    int findEither(std::string_view first, std::string_view second);

private:
    void skipBlanks();

    const std::string& mText;
    size_t mPosition = 0;
};

bool isMeshBlank(char c);

}  // namespace tools
