/*
 * Pins down the behaviour of VRKStr, the engine's text class: storage, comparison, number
 * formatting, placeholders, editing and conversion. Texts of up to 7 characters live inside the
 * object, longer ones in a heap buffer of exact size, and the tests watch the switch between the
 * two through getCapacity. Ranges are given by inclusive ends, with -1 for the end of the text. A
 * string also carries a next placeholder number, a float precision and a hexadecimal flag, and
 * several tests show which of these survive a copy or an assignment.
 */
#include "foundation/text/vrk_str.h"

#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

// A capacity of 0 stands for the inline buffer. On the heap it counts the NUL: 8 characters give
// 9.
TEST(VRKStr, ShortTextsStayInlineLongerOnesGetAnExactHeapBuffer)
{
    VRKStr seven("abcdefg");
    EXPECT_EQ(seven.getCapacity(), 0);
    EXPECT_EQ(seven.getLength(), 7);
    EXPECT_STREQ(seven.getText(), "abcdefg");

    VRKStr eight("abcdefgh");
    EXPECT_EQ(eight.getCapacity(), 9);
    EXPECT_STREQ(eight.getText(), "abcdefgh");

    // Growing by appends reallocates to the exact size each time.
    VRKStr grown("abcdefg");
    grown.append('h');
    EXPECT_EQ(grown.getCapacity(), 9);
    grown.append("ij");
    EXPECT_EQ(grown.getCapacity(), 11);
    EXPECT_STREQ(grown.getText(), "abcdefghij");
}

TEST(VRKStr, CuttingBackToSevenCharactersReturnsInline)
{
    VRKStr viaSubstring("abcdefgh");
    // With true the range is also taken out of the source. Index 7 to the end is "h", and the 7
    // characters left fit inline again.
    VRKStr cut = viaSubstring.substring(7, -1, true);
    EXPECT_STREQ(cut.getText(), "h");
    EXPECT_STREQ(viaSubstring.getText(), "abcdefg");
    EXPECT_EQ(viaSubstring.getCapacity(), 0);

    VRKStr viaRemove("abcdefgh");
    // Both ends are inclusive, so 0 to 0 removes one character.
    viaRemove.removeRange(0, 0);
    EXPECT_STREQ(viaRemove.getText(), "bcdefgh");
    EXPECT_EQ(viaRemove.getCapacity(), 0);

    VRKStr source("abcdefghijk");
    VRKStr viaConstructor(source, 7);
    EXPECT_STREQ(viaConstructor.getText(), "abcdefg");
    EXPECT_EQ(viaConstructor.getCapacity(), 0);
    VRKStr uncut(source, 20);
    EXPECT_STREQ(uncut.getText(), "abcdefghijk");
    EXPECT_EQ(uncut.getCapacity(), 12);

    VRKStr emptied("abcdefghij");
    emptied.removeRange(0, -1);
    EXPECT_STREQ(emptied.getText(), "");
    EXPECT_EQ(emptied.getCapacity(), 0);
}

TEST(VRKStr, CopiesNeverShareBuffers)
{
    VRKStr a("a long text on the heap");
    VRKStr b(a);
    EXPECT_NE(a.getText(), b.getText());
    b.toUpper();
    EXPECT_STREQ(a.getText(), "a long text on the heap");
    EXPECT_STREQ(b.getText(), "A LONG TEXT ON THE HEAP");
}

TEST(VRKStr, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int expected;
    };
    // The result is exactly -1, 0 or 1. When one text is the beginning of the other, the shorter
    // is the smaller; with case ignored, "abc" against "ABD" is decided by c before d.
    const Case cases[] = {
        {"abc", "ABD", false, -1}, {"abc", "ab", true, 1},   {"", "", true, 0},
        {"abc", "ABC", false, 0},  {"abc", "ABC", true, 1},  {"ab", "abc", true, -1},
        {"a", "", true, 1},        {"", "a", false, -1},
        // Signed bytes: a character above 127 is smaller than any ASCII one.
        {"\xe9", "a", true, -1},
    };
    for (const Case& c : cases) {
        VRKStr a(c.a);
        EXPECT_EQ(a.compare(c.b, c.caseSensitive), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(a.compare(VRKStr(c.b), c.caseSensitive), c.expected) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(VRKStr("abc").compare(static_cast<const char*>(nullptr), true), 1);
}

TEST(VRKStr, CompareN)
{
    struct Case {
        const char* a;
        const char* b;
        int count;
        bool caseSensitive;
        int expected;
    };
    // At most count characters decide the result, and a text that ends earlier still ranks as
    // smaller: "ab" equals "abc" for 2 characters but is less for 3. A count of 0 makes the texts
    // equal.
    const Case cases[] = {
        {"abcX", "abcY", 3, true, 0}, {"abcX", "abcY", 4, true, -1}, {"ab", "abc", 2, true, 0},
        {"ab", "abc", 3, true, -1},   {"ABx", "abY", 2, false, 0},   {"abc", "abd", 0, true, 0},
        {"abc", "ab", 5, true, 1},
    };
    for (const Case& c : cases) {
        VRKStr a(c.a);
        EXPECT_EQ(a.compareN(c.b, c.count, c.caseSensitive), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(a.compareN(VRKStr(c.b), c.count, c.caseSensitive), c.expected);
    }
}

TEST(VRKStr, Operators)
{
    VRKStr a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_FALSE(a == "ABC");
    EXPECT_TRUE(a != VRKStr("abd"));
    EXPECT_TRUE(a < "abd");
    EXPECT_TRUE(a <= "abc");
    EXPECT_TRUE(a > "ab");
    EXPECT_TRUE(a >= VRKStr("abc"));
    EXPECT_FALSE(a > "abc");
}

TEST(VRKStr, FloatFormatting)
{
    struct Case {
        float value;
        int16_t precision;
        const char* expected;
    };
    const Case cases[] = {
        {2.5f, -2, "2.5"},
        {2.5f, 0, "3"},  // a dropped 5 rounds away from zero (printf gives 2)
        {2.5f, -1, "2.500000"},
        {-2.5f, 0, "-3"},
        {0.5f, 0, "1"},
        {1.5f, 0, "2"},
        {0.125f, 2, "0.13"},  // printf gives 0.12
        {0.375f, 2, "0.38"},
        {0.0078125f, -1, "0.007813"},  // printf gives 0.007812
        {3.0f, -2, "3"},
        {100.0f, -2, "100"},
        {0.0f, -2, "0"},
        {0.0f, -1, "0.000000"},
        {0.1f, -1, "0.100000"},
        {0.1f, 10, "0.1000000015"},
        {9.9999f, 2, "10.00"},
        {0.004f, 2, "0.00"},
        {0.0004f, 2, "0.00"},
        {123.456f, 1, "123.5"},
        {-0.25f, -2, "-0.25"},
        {1e10f, -1, "10000000000.000000"},
        // Only 17 significant digits, the rest zeros.
        {3.4028235e38f, 0, "340282346638528860000000000000000000000"},
        {1.0f, 20, "1.00000000000000000000"},
        // 1049 / 2^20 is 0.00100040435791015625 exactly: the 18th digit, a
        // 5 with nothing behind it, also rounds the 17th away from zero.
        {1049.0f / 1048576.0f, 20, "0.00100040435791015630"},
        // The texts the streams write for numbers that are none.
        {std::numeric_limits<float>::infinity(), -1, "1.#INF"},
        {-std::numeric_limits<float>::infinity(), -2, "-1.#INF"},
        {std::numeric_limits<float>::quiet_NaN(), 2, "1.#QNAN"},
    };
    for (const Case& c : cases) {
        VRKStr s(c.value, c.precision);
        EXPECT_STREQ(s.getText(), c.expected) << c.value << " precision " << c.precision;
    }
    // Doubles are taken as floats.
    EXPECT_STREQ(VRKStr(0.1, -1).getText(), "0.100000");
    // The float nearest 0.1 is about 0.10000000149, which 12 decimals reveal; the double would
    // give zeros after the 1.
    EXPECT_STREQ(VRKStr(0.1, 12).getText(), "0.100000001490");
}

TEST(VRKStr, IntegerFormatting)
{
    // true selects hexadecimal, in capitals and without a prefix; a negative number appears as its
    // 32-bit pattern.
    EXPECT_STREQ(VRKStr(255, true).getText(), "FF");
    EXPECT_STREQ(VRKStr(-1, true).getText(), "FFFFFFFF");
    EXPECT_STREQ(VRKStr(-1, false).getText(), "-1");
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_STREQ(VRKStr(-2147483647 - 1, false).getText(), "-2147483648");

    VRKStr hex(10, true);
    hex.append(255);
    EXPECT_STREQ(hex.getText(), "AFF");
    // The copy made by concat has no hexadecimal flag, but the number is
    // formatted with this string's.
    VRKStr joined = hex.concat(171);
    EXPECT_STREQ(joined.getText(), "AFFAB");
    EXPECT_FALSE(joined.isHexadecimal());
    // substitute always writes decimal.
    VRKStr hexMessage(0, true);
    hexMessage.assign("x<<1>>");
    hexMessage.substitute(255);
    EXPECT_STREQ(hexMessage.getText(), "x255");
}

// substitute looks for the placeholder with the string's next number, not for the first in the
// text, and then raises the number by one whether or not it found it. Calls must therefore come in
// the order of the numbers.
TEST(VRKStr, PlaceholdersAreFilledInNumberOrder)
{
    VRKStr reversed("<<2>> before <<1>>");
    reversed.substitute("A");
    EXPECT_STREQ(reversed.getText(), "<<2>> before A");
    EXPECT_EQ(reversed.getNextPlaceholder(), 2);
    reversed.substitute("B");
    EXPECT_STREQ(reversed.getText(), "B before A");
    EXPECT_EQ(reversed.getNextPlaceholder(), 3);

    VRKStr fatal("<<1>>\r<<2>>\rFile=<<3>>   Line=<<4>>");
    fatal.substitute("Internal");
    fatal.substitute(VRKStr("User"));
    fatal.substitute("vrk_str.cpp");
    fatal.substitute(42);
    EXPECT_STREQ(fatal.getText(), "Internal\rUser\rFile=vrk_str.cpp   Line=42");

    VRKStr none("no placeholders here");
    none.substitute("x");
    EXPECT_STREQ(none.getText(), "no placeholders here");
    EXPECT_EQ(none.getNextPlaceholder(), 2);

    VRKStr tiny("<<");
    tiny.substitute("x");
    EXPECT_STREQ(tiny.getText(), "<<");
    EXPECT_EQ(tiny.getNextPlaceholder(), 2);

    // A skipped number stays in the text.
    VRKStr skipped("<<1>> <<3>>");
    skipped.substitute("a");
    skipped.substitute("b");
    // b was spent on number 2, which the text lacks, so c lands in the placeholder numbered 3.
    skipped.substitute("c");
    EXPECT_STREQ(skipped.getText(), "a c");

    VRKStr trimmed(0.0f, -2);
    // Assigning a text keeps the precision of -2, so 2.5 is written as "2.5" and not with six
    // decimals. A null text fills its placeholder with nothing.
    trimmed.assign("<<1>>,<<2>>");
    trimmed.substitute(2.5f);
    trimmed.substitute(static_cast<const char*>(nullptr));
    EXPECT_STREQ(trimmed.getText(), "2.5,");

    // The closing ">>" is searched from after the digits, wherever it is; a
    // placeholder with none at all is left alone.
    VRKStr late("<<1 then >> rest");
    // The whole stretch from the opening marks to the closing ones is replaced, including the word
    // between them.
    late.substitute("x");
    EXPECT_STREQ(late.getText(), "x rest");
    VRKStr open("<<1 is open");
    open.substitute("x");
    EXPECT_STREQ(open.getText(), "<<1 is open");
    EXPECT_EQ(open.getNextPlaceholder(), 2);
}

TEST(VRKStr, AssignmentResetsOrTakesOverThePlaceholderNumber)
{
    VRKStr message("<<1>><<2>>");
    message.substitute("a");
    EXPECT_EQ(message.getNextPlaceholder(), 2);

    VRKStr copy;
    // Assigning another VRKStr takes over its number, so the copy goes on with placeholder 2.
    // Assigning a new plain text starts again at 1, as clear does.
    copy.assign(message);
    EXPECT_EQ(copy.getNextPlaceholder(), 2);
    copy.substitute("b");
    EXPECT_STREQ(copy.getText(), "ab");

    // Assigning its own buffer changes nothing, not even the number.
    message.assign(message.getText());
    EXPECT_EQ(message.getNextPlaceholder(), 2);
    message.assign(message);
    EXPECT_STREQ(message.getText(), "a<<2>>");

    message.assign("<<1>>");
    EXPECT_EQ(message.getNextPlaceholder(), 1);
    message.substitute("x");
    message.clear();
    EXPECT_EQ(message.getNextPlaceholder(), 1);

    VRKStr trimmed(1.0f, -2);
    VRKStr takesPrecision;
    takesPrecision.assign(trimmed);
    EXPECT_EQ(takesPrecision.getPrecision(), -2);
    VRKStr hex(1, true);
    // The copy constructor leaves out the hexadecimal flag, while assign above took the precision
    // over.
    VRKStr noHex(hex);
    EXPECT_FALSE(noHex.isHexadecimal());

    // A part of its own text.
    VRKStr self("abcdefghijkl");
    // The source lies in the string's own buffer, so it must be read before that buffer is freed
    // or overwritten. The first step leaves 10 characters on the heap, the second leaves 6, which
    // go back inline.
    self.assign(self.getText() + 2);
    EXPECT_STREQ(self.getText(), "cdefghijkl");
    self.assign(self.getText() + 4);
    EXPECT_STREQ(self.getText(), "ghijkl");
    EXPECT_EQ(self.getCapacity(), 0);

    VRKStr fromNull(static_cast<const char*>(nullptr));
    EXPECT_STREQ(fromNull.getText(), "");
    VRKStr heap("a long text on the heap");
    heap.assign(static_cast<const char*>(nullptr));
    EXPECT_STREQ(heap.getText(), "");
    EXPECT_EQ(heap.getCapacity(), 0);
}

TEST(VRKStr, AppendAndConcat)
{
    VRKStr s("ab");
    s.append(s);
    EXPECT_STREQ(s.getText(), "abab");
    // Source and target are the same object while the text grows from 4 characters inline to 8 on
    // the heap, so the old text must stay readable during the copy.
    s.append(s);
    EXPECT_STREQ(s.getText(), "abababab");
    s.append(static_cast<const char*>(nullptr));
    s.append("");
    EXPECT_EQ(s.getLength(), 8);

    VRKStr number(0.0f, 1);
    number.assign("x=");
    // The precision of 1 set by the constructor applies to appended floats: 1.25 drops a 5 and
    // rounds up to 1.3.
    number.append(1.25f);
    EXPECT_STREQ(number.getText(), "x=1.3");

    VRKStr base("abc");
    VRKStr joined = base.concat("def").concat('g').concat(VRKStr("hij"));
    EXPECT_STREQ(joined.getText(), "abcdefghij");
    EXPECT_STREQ(base.getText(), "abc");
    EXPECT_STREQ(base.concat(0.5f).getText(), "abc0.500000");
}

TEST(VRKStr, FindCharAndCharAt)
{
    VRKStr s("hello");
    EXPECT_EQ(s.findChar('l'), 2);
    EXPECT_EQ(s.findChar('h'), 0);
    // Not found is -2, not the usual -1, which the range methods read as the end of the text.
    EXPECT_EQ(s.findChar('z'), -2);
    EXPECT_EQ(VRKStr().findChar('a'), -2);

    EXPECT_EQ(s.charAt(4), 'o');
    // The index equal to the length is legal and gives the NUL; one further raises.
    EXPECT_EQ(s.charAt(5), '\0');
    try {
        s.charAt(6);
        FAIL() << "charAt beyond the NUL must raise";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Index out of range");
        EXPECT_STREQ(e.getUserMessageText(),
                     "An unexpected error has occurred.  The requested action cannot be completed.");
        EXPECT_STREQ(e.getFile(), "vrk_str.cpp");
        EXPECT_GT(e.getLine(), 0);
    }
}

// The text is cut at the first whitespace character, and just that one character is dropped. A
// leading blank therefore gives an empty word, and "line\r\n" keeps its "\n".
TEST(VRKStr, SplitFirstWord)
{
    struct Case {
        const char* text;
        const char* word;
        const char* rest;
    };
    const Case cases[] = {
        {"word", "word", ""},
        {" x", "", "x"},
        {"a  b", "a", " b"},
        {"first\tsecond third", "first", "second third"},
        {"line\r\n", "line", "\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        VRKStr s(c.text);
        VRKStr word = s.splitFirstWord();
        EXPECT_STREQ(word.getText(), c.word) << c.text;
        EXPECT_STREQ(s.getText(), c.rest) << c.text;
    }

    VRKStr twice("a  b");
    VRKStr word;
    twice.splitFirstWordInto(word);
    twice.splitFirstWordInto(word);
    EXPECT_STREQ(word.getText(), "");
    EXPECT_STREQ(twice.getText(), "b");
}

TEST(VRKStr, SplitWordsKeepsTheStringAndSkipsEmptyWords)
{
    VRKStr line(" move\t 10  20\r\n");
    StringList words;
    // splitWords adds to the list, so this entry stays in front. at() counts from 1.
    words.add(new VRKStr("kept"));
    line.splitWords(words);
    EXPECT_STREQ(line.getText(), " move\t 10  20\r\n");
    const char* const expected[] = {"kept", "move", "10", "20"};
    ASSERT_EQ(words.count(), 4);
    for (uint16_t i = 1; i <= 4; ++i) EXPECT_STREQ(words.at(i)->getText(), expected[i - 1]);

    StringList none;
    VRKStr(" \t ").splitWords(none);
    EXPECT_EQ(none.count(), 0);
}

// An end past the text is cut to it. An end before the start, or a start at the length, gives an
// empty text and no error.
TEST(VRKStr, SubstringAndRemoveRange)
{
    struct Case {
        int start;
        int end;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, "abc"}, {2, -1, "cdef"}, {3, 100, "def"}, {4, 2, ""}, {5, 5, "f"}, {6, -1, ""},
    };
    for (const Case& c : cases) {
        VRKStr s("abcdef");
        EXPECT_STREQ(s.substring(c.start, c.end, false).getText(), c.expected) << c.start;
        EXPECT_STREQ(s.getText(), "abcdef");
    }
    VRKStr s("abcdef");
    EXPECT_STREQ(s.substring(1, 2, true).getText(), "bc");
    EXPECT_STREQ(s.getText(), "adef");
    s.removeRange(2, 1);
    EXPECT_STREQ(s.getText(), "adef");
    s.removeRange(1, -1);
    EXPECT_STREQ(s.getText(), "a");
}

TEST(VRKStr, Trim)
{
    VRKStr s(" \t\r\nabc \r\n");
    EXPECT_EQ(s.trimLeft(), 'a');
    EXPECT_STREQ(s.getText(), "abc \r\n");
    s.trimRight();
    EXPECT_STREQ(s.getText(), "abc");
    VRKStr blank(" \t ");
    EXPECT_EQ(blank.trimLeft(), '\0');
    EXPECT_EQ(blank.getLength(), 0);
}

TEST(VRKStr, CaseMapping)
{
    VRKStr s("Mixed Case 123 \xe9");
    s.toUpper();
    EXPECT_STREQ(s.getText(), "MIXED CASE 123 \xe9");
    s.toLower();
    EXPECT_STREQ(s.getText(), "mixed case 123 \xe9");
}

TEST(VRKStr, NumberConversions)
{
    struct IntCase {
        const char* text;
        int expected;
    };
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and values out of range are held at the int limits. "0x10" stops at the x and gives
    // 0.
    const IntCase ints[] = {
        {"42", 42},      {"  -17abc", -17}, {"+8", 8},           {"abc", 0},
        {"", 0},         {"0x10", 0},       {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const IntCase& c : ints) EXPECT_EQ(VRKStr(c.text).toInt(), c.expected) << c.text;

    struct DoubleCase {
        const char* text;
        double expected;
    };
    // Hexadecimal and "inf", which strtod would accept, give 0, and an exponent without digits is
    // ignored: "1e" is 1.
    const DoubleCase doubles[] = {
        {"2.5", 2.5}, {" -1e3x", -1000.0}, {".5", 0.5},   {"1e", 1.0},
        {"abc", 0.0}, {"0x10", 0.0},       {"inf", 0.0}, {"-", 0.0},
    };
    for (const DoubleCase& c : doubles) EXPECT_EQ(VRKStr(c.text).toDouble(), c.expected) << c.text;
}

TEST(VRKStr, CopyToAndDuplicate)
{
    VRKStr s("abc");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    s.copyTo(buffer, 8);  // limited to length + 1
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    s.copyTo(buffer, 2);
    // A limit below length + 1 copies that many bytes and no NUL, so the buffer is read here by
    // length and not as a C string.
    EXPECT_EQ(std::string(buffer, 3), "abx");

    VRKStr heap("a longer text");
    char* copy = heap.duplicate();
    EXPECT_STREQ(copy, "a longer text");
    // duplicate hands over an array that belongs to the caller, who must free it with delete[].
    delete[] copy;
}
