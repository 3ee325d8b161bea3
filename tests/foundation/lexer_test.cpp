/*
 * Checks how a line is cut into words and how two helpers take text off the front of a character
 * buffer. The lexer holds one line: GetWord reads from it by index and leaves it alone, while
 * SkipWords shortens it. removeNChars and splitAtChar both return the piece they cut and leave the
 * rest in the caller's buffer.
 */
#include "foundation/text/lexer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"

namespace {

TEST(Lexer, GetWordCountsEverySeparator)
{
    CLexer lexer(VRKStr("move  10"));
    struct Case {
        int n;
        const char* word;
    };
    // Each blank ends a word, so the two blanks enclose an empty word 1 and "10" becomes word 2;
    // index 7, past the end, also gives an empty text.
    const Case cases[] = { { 0, "move" }, { 1, "" }, { 2, "10" }, { 3, "" }, { 7, "" } };
    for (const Case& c : cases) {
        // Starts filled, so a GetWord that left the word alone for an empty result would be
        // noticed.
        VRKStr word("stale");
        lexer.GetWord(word, c.n);
        EXPECT_STREQ(word.getText(), c.word) << c.n;
    }
    EXPECT_STREQ(lexer.GetRemainder().getText(), "move  10");  // unchanged
}

TEST(Lexer, TabsCarriageReturnsAndLineFeedsSeparate)
{
    CLexer lexer;
    lexer = VRKStr("a\tb\rc\nd e");
    VRKStr word;
    const char* expected[] = { "a", "b", "c", "d", "e" };
    for (int i = 0; i < 5; ++i) {
        lexer.GetWord(word, i);
        EXPECT_STREQ(word.getText(), expected[i]);
    }
}

TEST(Lexer, SkipWordsRemovesFromTheFront)
{
    CLexer lexer(VRKStr("set view 3 north"));
    lexer.SkipWords(2);
    EXPECT_STREQ(lexer.GetRemainder().getText(), "3 north");
    VRKStr word;
    lexer.GetWord(word, 0);
    EXPECT_STREQ(word.getText(), "3");
    const VRKStr& line = lexer;  // usable as its line
    EXPECT_STREQ(line.getText(), "3 north");
    // Only two words are left here, so skipping five must stop at the end with an empty line.
    lexer.SkipWords(5);
    EXPECT_STREQ(lexer.GetRemainder().getText(), "");
}

TEST(RemoveNChars, CutsTheFrontAndPadsWithNuls)
{
    char text[8] = "abcdef";
    text[7] = 'X';  // beyond the NUL: untouched
    char* front = removeNChars(text, 2);
    EXPECT_STREQ(front, "ab");
    EXPECT_STREQ(text, "cdef");
    EXPECT_EQ(text[4], '\0');
    EXPECT_EQ(text[5], '\0');
    EXPECT_EQ(text[6], '\0');
    EXPECT_EQ(text[7], 'X');
    EXPECT_STREQ(removeNChars(text, 0), "");
    EXPECT_STREQ(text, "cdef");
    EXPECT_STREQ(removeNChars(text, 10), "cdef");  // more than there is: all of it
    EXPECT_STREQ(text, "");
}

TEST(RemoveNChars, TextsOver255CharactersRaise)
{
    std::string ok(255, 'x');
    EXPECT_EQ(std::strlen(removeNChars(ok.data(), 255)), 255u);
    std::string tooLong(256, 'x');
    try {
        removeNChars(tooLong.data(), 1);
        FAIL() << "nothing raised";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "removeNChars: string too big");
        EXPECT_STREQ(e.getUserMessageText(),
                "An unexpected error has occurred.  The requested action cannot be completed.");
    }
    // A refused text is left as it was, even though only one character was to be cut.
    EXPECT_EQ(tooLong, std::string(256, 'x'));
}

TEST(SplitAtChar, SplitsAtTheFirstSeparator)
{
    struct Case {
        const char* text;
        char separator;
        const char* part;
        const char* rest;
    };
    const Case cases[] = {
        { "12,34", ',', "12", "34" },
        { "1234", ',', "1234", "" },
        { ",34", ',', "", "34" },
        { "12,", ',', "12", "" },
        { "a,b,c", ',', "a", "b,c" },
        { "", ',', "", "" },
    };
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_STREQ(splitAtChar(text, c.separator), c.part) << c.text;
        EXPECT_STREQ(text, c.rest) << c.text;
    }
}

TEST(SplitAtChar, AWholeTextCopyIsCutAt255)
{
    // No comma occurs, so the whole text is the first part; the returned piece stops at 255
    // characters and the buffer is emptied, which drops the other 45.
    std::string text(300, 'y');
    EXPECT_EQ(std::strlen(splitAtChar(text.data(), ',')), 255u);
    EXPECT_EQ(text[0], '\0');
}

}  // namespace
