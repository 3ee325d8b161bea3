#pragma once
// Word access on a command line, and two routines that cut pieces off the
// front of a NUL-terminated text.
#include "foundation/text/vrk_str.h"

// The rest of a command line, from which words are taken by position. Words
// are separated by one blank, tab, carriage return or line feed each, so two
// separators in a row enclose an empty word.
class CLexer {
public:
    CLexer() = default;
    CLexer(const VRKStr& line) : mLine(line) { }
    CLexer& operator=(const VRKStr& line);

    // Word n (0-based) of the line into out, without changing the line; the
    // empty word past the end.
    void GetWord(VRKStr& out, int n) const;
    // Removes the first n words from the line.
    void SkipWords(int n);
    // The words not yet removed.
    const VRKStr& GetRemainder() const { return mLine; }

    // The lexer is used as its line wherever a string is expected.
    operator VRKStr&() { return mLine; }
    operator const VRKStr&() const { return mLine; }

private:
    VRKStr mLine;
};

// Copies the first n characters of text (at most 255 characters long) into
// a static buffer and returns it; text moves n characters to the left and
// its freed end is filled with NULs. The result is valid until the next
// call. A longer text raises "removeNChars: string too big".
char* removeNChars(char* text, int n);

// When separator occurs in text, returns the part before its first
// occurrence and removes that part and the separator from text (through
// removeNChars). Otherwise returns a copy of the whole text (its first 255
// characters) in a second static buffer and leaves text empty.
char* splitAtChar(char* text, char separator);
