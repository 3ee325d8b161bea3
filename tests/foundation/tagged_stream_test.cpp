/*
 * Checks the text and binary forms of tagged streams over memory, files, archive members and a
 * stream that only counts. Most tests write values or a whole record, rewind or reopen, and read
 * them back; others compare the exact bytes or feed edited, damaged or cut input. In text each
 * value stands on its own line, in binary numbers are raw little-endian bytes and strings end in a
 * NUL. A file stream has to be closed before its file is read again, so writers stand in blocks of
 * their own.
 */
#include "foundation/streams/tagged_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "foundation/streams/counting_stream.h"
#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "keg_test_util.h"
#include "stream_test_support.h"

namespace {

using stream_test::CTestLeaf;
using stream_test::CTestRecord;
using stream_test::TempFolder;

// The text a memory stream holds up to its position.
std::string contents(CMemoryStream& stream)
{
    // The position gives the length, because the buffer may be larger than what was written and
    // binary contents hold NULs.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// Reads a whole object from text held in memory.
template <typename Object>
void readFromText(Object& object, const std::string& text, int32_t mode = kTextStream)
{
    // The const_cast only serves the constructor's parameter type: streams made over a text like
    // this are read, not written.
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, mode);
    object.ReadObject(stream, false);
}

// The exception a call raises.
VRK_WinException raised(const std::function<void()>& call)
{
    // Hands back a copy, so the message can be checked after the stream and objects inside the
    // call are gone. If nothing is raised the test is marked failed and a default exception lets
    // the caller's checks run on.
    try {
        call();
    } catch (const VRK_WinException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return VRK_WinException();
}

TEST(TaggedStream, ObjectTextWithCommentsAndIndentation)
{
    CTestLeaf leaf;
    leaf.mNumber = -7;
    leaf.mLabel = "seven";
    CMemoryStream stream(1024, 'test', true, kTextStream);
    leaf.WriteObject(stream);
    // Without comments passed to WriteObject the frame gets the default ones. The fields stand one
    // tab in, and the value line is indented like its tag.
    EXPECT_EQ(contents(stream),
        "<bgno> ========== BEGIN OBJECT ==========\n"
        "\t<numb> -- number --\n"
        "\t-7\n"
        "\t<labl> -- label --\n"
        "\tseven\n"
        "<endo> ========== END OBJECT ==========\n");
}

TEST(TaggedStream, WithoutCommentsNoCommentsAndNoTabs)
{
    CTestRecord record;
    record.fill();
    CMemoryStream stream(2048, 'test', false, kTextStream);
    // With comments switched off, even those handed over explicitly are left out, and so is the
    // indentation.
    record.WriteObject(stream, "ignored", "ignored");
    // The float 0.1f is written with enough digits to read back exactly, which shows its true
    // value 0.10000000149011612. The double uses an exponent of three digits, and the span takes
    // two value lines.
    EXPECT_EQ(contents(stream),
        "<bgno>\n"
        "<int_>\n-123456\n"
        "<long>\n2147483647\n"
        "<flot>\n0.10000000149011612\n"
        "<dble>\n5.0000000000000003e-002\n"
        "<char>\nQ\n"
        "<tagv>\nint \n"
        "<name>\nA name with blanks\n"
        "<posn>\n170000.250000,1200000.500000,4500.125000,3\n"
        "<vect>\n-1.500000,0.000001,123456.750000\n"
        "<time>\n7/4/1998 14:05:00\n"
        "<tday>\n09:08:07\n"
        "<span>\n06:30:00\n18:45:15\n"
        "<dura>\n1 years 2 months 3 days 4 hours 5 min 6 sec 7 msec \n" // the word form ends in a blank
        "<leaf>\n<bgno>\n<numb>\n42\n<labl>\nleaf label\n<endo>\n"
        "<endo>\n");
}

TEST(TaggedStream, NestedObjectsIndentOneTabPerLevel)
{
    CTestRecord record;
    record.mLeaf = std::make_unique<CTestLeaf>();
    CMemoryStream stream(4096, 'test', true, kTextStream);
    record.WriteObject(stream, "outer", "outer end");
    const std::string text = contents(stream);
    // The leaf's tag and its begin line stand one tab in and the leaf's fields two, so the level
    // grows inside the nested frame.
    EXPECT_NE(text.find("\n\t<leaf> -- leaf --\n\t<bgno> ========== BEGIN OBJECT ==========\n\t\t<numb>"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("\n\t<endo> ========== END OBJECT ==========\n<endo> outer end\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the given comment line.
    EXPECT_EQ(text.rfind("<bgno> outer\n", 0), 0u);
}

TEST(TaggedStream, BinaryFormBytes)
{
    CMemoryStream stream(256, 'test', true, kBinaryStream);
    // Set on purpose: the binary form must ignore the indentation level, though it does keep the
    // comment.
    stream.Indent();
    stream.WriteTag('abcd', "note");
    stream.WriteInt(0x01020304);
    stream.WriteDouble(1.0);
    stream.WriteFloat(-2.0f);
    stream.WriteChar('x');
    stream.WriteTagValue('wxyz');
    stream.WriteString(VRKStr("hi"));
    const unsigned char expected[] = {
        '<', 'a', 'b', 'c', 'd', '>', ' ', 'n', 'o', 't', 'e', 0, // tag line, no indentation
        0x04, 0x03, 0x02, 0x01, // int, little-endian
        0, 0, 0, 0, 0, 0, 0xF0, 0x3F, // 1.0
        0, 0, 0, 0xC0, // -2.0f
        'x', // char
        'w', 'x', 'y', 'z', // tag value
        'h', 'i', 0, // string
    };
    // The pieces add up to 12 + 4 + 8 + 4 + 1 + 4 + 3 = 36 bytes. The length is asserted first, so
    // the comparison stays within what was written.
    ASSERT_EQ(stream.GetPosition(), static_cast<int32_t>(sizeof expected));
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected, sizeof expected), 0);
}

// Every value kind, written and read back in one form through one kind of
// stream.
struct RoundTrip {
    // Doubles as the test's name in the output, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int32_t mode;
    // True sends the record through a file on disk, false through a memory buffer.
    bool file;
};

// googletest finds this function by its name and uses it to print the parameter; otherwise it
// would dump the bytes of the struct.
void PrintTo(const RoundTrip& form, std::ostream* out)
{
    *out << form.name;
}

class TaggedStreamRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    TempFolder folder_;
};

TEST_P(TaggedStreamRoundTrip, EveryValueKind)
{
    const RoundTrip& form = GetParam();
    CTestRecord written;
    written.fill();
    CTestRecord read;
    if (form.file) {
        {
            // The block closes the file before it is opened for reading, so buffered data is on
            // disk by then.
            CFileStream out(folder_.str().c_str(), "record.txt", form.mode == kTextStream ? "wt" : "wb",
                'test', true, form.mode);
            ASSERT_TRUE(out.IsOpen());
            written.WriteObject(out);
        }
        CFileStream in(folder_.str().c_str(), "record.txt", form.mode == kTextStream ? "rt" : "rb", 'test',
            true, form.mode);
        // 7 is the answer of the record's EndRead, passed on because the hooks were asked for.
        EXPECT_EQ(read.ReadObject(in, true), 7);
        // The reader must stop exactly at the end: a shortfall would mean that part of the last
        // end line was left over.
        EXPECT_EQ(in.GetPosition(), in.GetLength());
    } else {
        CMemoryStream stream(4096, 'test', true, form.mode);
        written.WriteObject(stream);
        const int32_t end = stream.GetPosition();
        stream.Rewind();
        EXPECT_EQ(read.ReadObject(stream, true), 7);
        EXPECT_EQ(stream.GetPosition(), end);
    }
    EXPECT_EQ(read.mBeginReads, 1);
    EXPECT_EQ(read.mEndReads, 1);
    EXPECT_EQ(read.mInt, written.mInt);
    EXPECT_EQ(read.mLong, written.mLong);
    EXPECT_EQ(read.mFloat, written.mFloat);
    EXPECT_EQ(read.mDouble, written.mDouble);
    EXPECT_EQ(read.mChar, written.mChar);
    EXPECT_EQ(read.mTag, written.mTag);
    EXPECT_STREQ(read.mName.getText(), written.mName.getText());
    EXPECT_EQ(read.mPosition, written.mPosition);
    EXPECT_EQ(read.mPosition.flag, 3);
    EXPECT_EQ(read.mVector.x, written.mVector.x);
    EXPECT_EQ(read.mVector.y, written.mVector.y);
    EXPECT_EQ(read.mVector.z, written.mVector.z);
    EXPECT_STREQ(read.mTime.FormatDate().getText(), "7/4/1998");
    EXPECT_STREQ(read.mTime.FormatTime().getText(), "14:05:00");
    // The hour has no leading zero here, although the text form of the stream writes 09:08:07.
    EXPECT_STREQ(read.mTimeOfDay.FormatTime().getText(), "9:08:07");
    CVRKTime start;
    CVRKTime end;
    read.mSpan.Get(start, end);
    EXPECT_STREQ(start.FormatTime().getText(), "6:30:00");
    EXPECT_STREQ(end.FormatTime().getText(), "18:45:15");
    int32_t duration[7];
    read.mDuration.Get(
        duration[0], duration[1], duration[2], duration[3], duration[4], duration[5], duration[6]);
    // The record was filled with 1 year, 2 months, 3 days and so on up to 7 milliseconds, so a
    // swapped pair of fields would show.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(duration[i], i + 1);
    ASSERT_TRUE(read.mLeaf);
    EXPECT_EQ(read.mLeaf->mNumber, 42);
    EXPECT_STREQ(read.mLeaf->mLabel.getText(), "leaf label");
}

// Runs the test four times, for memory and file in both forms. The lambda takes the names from the
// parameters, so a failure says which form broke.
INSTANTIATE_TEST_SUITE_P(Forms, TaggedStreamRoundTrip,
    ::testing::Values(RoundTrip { "MemoryText", kTextStream, false },
        RoundTrip { "MemoryBinary", kBinaryStream, false }, RoundTrip { "FileText", kTextStream, true },
        RoundTrip { "FileBinary", kBinaryStream, true }),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(TaggedStream, PositionAndVectorFieldsCarrySixRoundedDecimals)
{
    CMemoryStream stream(256, 'test', false, kTextStream);
    // The longitude is wrapped before it is rounded, so the line can show 1296000.000000, the full
    // circle itself, instead of 0.
    stream.WritePosition(SPosition(0.1234565, -0.0000004, 1e6, -2));
    // The tiny negative y rounds to zero but keeps its minus sign in the text.
    stream.WriteVector(SVector { 2.5, -0.0000005, 1.0 });
    EXPECT_EQ(contents(stream),
        "0.123457,1296000.000000,1000000.000000,-2\n" // longitude wrapped to 1295999.9999996
        "2.500000,-0.000000,1.000000\n");
}

TEST(TaggedStream, ShortPositionAndVectorLinesKeepTheFieldsNotGiven)
{
    // The lines are read in turn: two fields for a vector, then a position with a bad second
    // field, then a position with three of its four fields.
    const std::string text = "1.5,2.5\n7,x,9\n1,2,3\n";
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    SVector vector { 10, 20, 30 };
    EXPECT_EQ(stream.ReadVector(vector), 1);
    EXPECT_EQ(vector.x, 1.5);
    EXPECT_EQ(vector.y, 2.5);
    // Only two fields were given, so z keeps the value it had before the call.
    EXPECT_EQ(vector.z, 30);
    SPosition position(10, 20, 30, 4);
    EXPECT_EQ(stream.ReadPosition(position), 1);
    EXPECT_EQ(position.latitude, 7);
    // "x" is no number, so the longitude keeps its 20 while the 7 in front of it was taken.
    EXPECT_EQ(position.longitude.value(), 20);
    EXPECT_EQ(position.flag, 4);
    EXPECT_EQ(stream.ReadPosition(position), 1);
    EXPECT_EQ(position.altitude, 3);
    EXPECT_EQ(position.flag, 4); // no fourth field
}

TEST(TaggedStream, BinaryTimesAreSevenLongs)
{
    CMemoryStream stream(64, 'test', false, kBinaryStream);
    CVRKTime time;
    time.SetDate(7, 4, 1998);
    time.SetTime(14, 5, 9, 250);
    stream.WriteTime(time);
    const int32_t expected[] = { 7, 4, 1998, 14, 5, 9, 250 };
    // Seven values of four bytes: month, day, year, hour, minute, second and millisecond.
    ASSERT_EQ(stream.GetPosition(), 28);
    for (int i = 0; i < 7; ++i) {
        int32_t value;
        std::memcpy(&value, stream.GetBuffer() + 4 * i, 4);
        EXPECT_EQ(value, expected[i]);
    }
    // Cut short, the reader says so.
    CMemoryStream cut(stream.GetBuffer(), 20, 'test', false, kBinaryStream);
    CVRKTime back;
    EXPECT_EQ(cut.ReadTime(back), 0);
    stream.Rewind();
    EXPECT_EQ(stream.ReadTime(back), 1);
    EXPECT_STREQ(back.FormatTime().getText(), "14:05:09:250");
}

TEST(TaggedStream, TimeWithAHugeFieldReadsWithoutWalkingEveryMonth)
{
    const std::string text = "1/1/2000 2000000000:00:00\n";
    CMemoryStream stream(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false,
        kTextStream);
    CVRKTime time;
    EXPECT_EQ(stream.ReadTime(time), 1);
    EXPECT_EQ(time.hour, 8);  // 2000000000 hours are 83333333 days and 8 hours
    // 83333333 days are about 228000 years. Carrying them over month by month would take some 2.7
    // million steps.
    EXPECT_GT(time.year, 200000);
    EXPECT_TRUE(time.IsValid());
}

TEST(TaggedStream, DoublesReadBackExactlyInText)
{
    // Values such as 1.0 / 3.0 have no short decimal form and need 17 significant digits to come
    // back as the same double, which is why the comparison below is exact.
    const double values[] = { 1.0, 0.05, 1e-300, -1e300, 3.141592653589793, 1.0 / 3.0, 6.02214076e23 };
    for (double value : values) {
        CMemoryStream stream(64, 'test', false, kTextStream);
        stream.WriteDouble(value);
        stream.Rewind();
        double back = 0;
        EXPECT_EQ(stream.ReadDouble(back), 1);
        EXPECT_EQ(back, value);
    }
}

TEST(TaggedStream, TextFileHasCrLfLineEnds)
{
    TempFolder folder;
    {
        CFileStream out(folder.str().c_str(), "leaf.txt", "wt", 'test', true, kTextStream);
        CTestLeaf leaf;
        leaf.mNumber = 1;
        leaf.WriteObject(out);
    }
    // The empty label still gets its value line, here just the tab. Without it the end line would
    // be taken for the label's value.
    EXPECT_EQ(folder.read("leaf.txt"),
        "<bgno> ========== BEGIN OBJECT ==========\r\n"
        "\t<numb> -- number --\r\n"
        "\t1\r\n"
        "\t<labl> -- label --\r\n"
        "\t\r\n"
        "<endo> ========== END OBJECT ==========\r\n");
}

TEST(TaggedStream, TextStreamOverAnOpenHandleWritesCrLf)
{
    TempFolder folder;
    // The handle is opened in binary mode, so the carriage returns must come from the stream and
    // not from the C library.
    FILE* file = std::fopen(folder.file("h.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        CFileStream out(file, 'test', false, kTextStream);
        out.WriteInt(1);
        out.WriteString(VRKStr("two"));
        // "1" and its line end make 3 bytes, "two" and its line end 5. The carriage returns count
        // in the position.
        EXPECT_EQ(out.GetPosition(), 8);
    }
    std::fclose(file); // not owned by the stream
    EXPECT_EQ(folder.read("h.txt"), "1\r\ntwo\r\n");
}

TEST(TaggedStream, BinaryFileModeWritesBareBytes)
{
    TempFolder folder;
    {
        CFileStream out(folder.str().c_str(), "n.bin", "wb", 'test', true, kBinaryStream);
        out.WriteInt(0x0A0A0A0A); // line feeds inside a number stay single bytes
    }
    // 0x0A is the line feed, so a translating file mode would have turned the 4 bytes into 8.
    EXPECT_EQ(folder.read("n.bin"), std::string(4, '\n'));
}

TEST(TaggedStream, CrLfAndLfFilesReadTheSame)
{
    TempFolder folder;
    const std::string lf = "<bgno>\n\t<numb>\n\t12\n<labl>\n last\n<endo>\n";
    std::string crlf;
    // Makes the second file from the first, so the two differ in nothing but their line ends.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    folder.write("lf.txt", lf);
    folder.write("crlf.txt", crlf);
    for (const char* name : { "lf.txt", "crlf.txt" }) {
        CFileStream in(folder.str().c_str(), name, "rt", 'test', false, kTextStream);
        CTestLeaf leaf;
        leaf.ReadObject(in, false);
        EXPECT_EQ(leaf.mNumber, 12) << name;
        EXPECT_STREQ(leaf.mLabel.getText(), " last") << name; // leading blanks stay
        EXPECT_EQ(in.GetPosition(), in.GetLength()) << name;
    }
}

TEST(TaggedStream, LastLineWithoutLineFeedKeepsAllItsCharacters)
{
    TempFolder folder;
    // With no line feed at the end, a reader that always cuts off the last character would return
    // "last lin".
    folder.write("t.txt", "first\r\nlast line");
    CFileStream in(folder.str().c_str(), "t.txt", "rt", 'test', false, kTextStream);
    VRKStr value;
    EXPECT_EQ(in.ReadString(value), 1);
    EXPECT_STREQ(value.getText(), "first");
    EXPECT_EQ(in.ReadString(value), 1);
    EXPECT_STREQ(value.getText(), "last line");
    EXPECT_EQ(in.GetPosition(), in.GetLength());
    // At the end of the file the call answers 0 and leaves the caller's value alone, so "last
    // line" is still there.
    EXPECT_EQ(in.ReadString(value), 0);
    EXPECT_STREQ(value.getText(), "last line");
}

TEST(TaggedStream, EditedFileWithoutCommentsOrTabsStillReads)
{
    CTestLeaf leaf;
    readFromText(leaf, "<bgno>\n<numb>\n5\n<labl>\nfive\n<endo>\n");
    EXPECT_EQ(leaf.mNumber, 5);
    EXPECT_STREQ(leaf.mLabel.getText(), "five");
}

TEST(TaggedStream, UnknownItemsAreSkipped)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // Each text must leave the label at "five". An unknown tag followed by a begin line has to be
    // skipped up to the matching end line: stopping at the first end line would let the "six" of
    // the deep case through or end the outer object too soon.
    const Case cases[] = {
        { "simple value", "<bgno>\n<xtra> comment\n99\n<labl>\nfive\n<endo>\n" },
        { "two value lines", "<bgno>\n<xtra>\n1\n2\n<labl>\nfive\n<endo>\n" },
        { "no value", "<bgno>\n<xtra>\n<labl>\nfive\n<endo>\n" },
        { "nested object", "<bgno>\n<xtra>\n<bgno>\n<labl>\nseven\n<endo>\n<labl>\nfive\n<endo>\n" },
        { "deeply nested objects",
            "<bgno>\n\t<xtra>\n\t<bgno>\n\t\t<inr1>\n\t\t<bgno>\n\t\t\t<inr2>\n\t\t\t<bgno>\n"
            "\t\t\t\t<labl>\n\t\t\t\teight\n\t\t\t<endo>\n\t\t<endo>\n\t\t<labl>\n\t\tsix\n\t<endo>\n"
            "\t<labl>\n\tfive\n<endo>\n" },
        { "stray value line", "<bgno>\nstray\n<labl>\nfive\n<endo>\n" },
        { "tag indented with blanks", "<bgno>\n  <labl>\n  one\n<labl>\nfive\n<endo>\n" },
        { "known tag after the end of an unknown object",
            "<bgno>\n<xtra>\n<bgno>\n<endo>\n<labl>\nfive\n<endo>\n" },
    };
    TempFolder folder;
    for (const Case& c : cases) {
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            // The binary form: NUL-terminated lines without indentation.
            std::string text;
            for (const char* p = c.text; *p; ++p) {
                if (mode == kBinaryStream && *p == '\t') continue;
                // Turns each line feed into a NUL and, with the line above, drops the tabs. One
                // table thus serves both forms.
                text += mode == kBinaryStream && *p == '\n' ? '\0' : *p;
            }
            CTestLeaf fromMemory;
            readFromText(fromMemory, text, mode);
            EXPECT_STREQ(fromMemory.mLabel.getText(), "five") << c.name << " mode " << mode;

            folder.write("skip.txt", text);
            // Opened as "rb" in both forms, so the bytes reach the reader just as they were
            // written above.
            CFileStream file(folder.str().c_str(), "skip.txt", "rb", 'test', false, mode);
            CTestLeaf fromFile;
            fromFile.ReadObject(file, false);
            EXPECT_STREQ(fromFile.mLabel.getText(), "five") << c.name << " mode " << mode;
            // The end line must be the outer object's. Taking an inner one for it would leave the
            // position short of the length.
            EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.name;
        }
    }
}

TEST(TaggedStream, MissingEndTagRaisesStreamCorrupt)
{
    TempFolder folder;
    // The value is complete but the end line is missing, so the reader looks for another tag and
    // finds the end of the data.
    const std::string text = "<bgno>\n<numb>\n5\n";
    folder.write("cut.txt", text);
    VRK_WinException fromFile = raised([&] {
        CFileStream in(folder.str().c_str(), "cut.txt", "rt", 'test', false, kTextStream);
        CTestLeaf leaf;
        leaf.ReadObject(in, false);
    });
    // A stream that opened a file names it, so the user knows which to mend.
    const std::string cutName = folder.str() + "\\cut.txt";
    // The bracket holds the stream's type name, and the path is joined with a backslash.
    EXPECT_EQ(std::string(fromFile.getMessage()),
        "Stream corrupt. Cannot process next tag line [File] in " + cutName + ".");
    EXPECT_STREQ(fromFile.getUserMessageText(), "An internal error has occurred.");
    EXPECT_STREQ(fromFile.getFile(), "core/STREAMIO");

    VRK_WinException fromMemory = raised([&] {
        CTestLeaf leaf;
        readFromText(leaf, text);
    });
    // A memory stream has no file to name, so the message ends after the type.
    EXPECT_STREQ(fromMemory.getMessage(), "Stream corrupt. Cannot process next tag line [Memory].");

    VRK_WinException fromMember = raised([&] {
        // The archive stream gives the same message, type name included, for a loose file that it
        // opened by name.
        CKegFileStream in(folder.str().c_str(), "cut.txt", "rb", 'test', false, kTextStream);
        CTestLeaf leaf;
        leaf.ReadObject(in, false);
    });
    EXPECT_EQ(std::string(fromMember.getMessage()),
        "Stream corrupt. Cannot process next tag line [File] in " + cutName + ".");
}

TEST(TaggedStream, BinaryStreamCutInsideANumber)
{
    CMemoryStream whole(64, 'test', false, kBinaryStream);
    CTestLeaf leaf;
    leaf.mNumber = 0x11223344;
    leaf.WriteObject(whole);
    // "<bgno>\0<numb>\0" and two of the number's four bytes.
    const int32_t cut = 7 + 7 + 2;
    std::string bytes(whole.GetBuffer(), static_cast<size_t>(cut));
    VRK_WinException e = raised([&] {
        CTestLeaf back;
        readFromText(back, bytes, kBinaryStream);
    });
    // The cut number itself raises nothing; the error comes when the next tag line is wanted.
    EXPECT_STREQ(e.getMessage(), "Stream corrupt. Cannot process next tag line [Memory].");

    CMemoryStream partial(bytes.data(), cut, 'test', false, kBinaryStream);
    // 14 is the first byte of the number, behind two tag lines of 7 bytes each.
    partial.Seek(14);
    int32_t value = -1;
    EXPECT_EQ(partial.ReadInt(value), 1);
    // The low bytes come first, so the two that are left are 0x44 and 0x33 and make 0x3344.
    EXPECT_EQ(value, 0x3344); // the missing high bytes read as 0
    EXPECT_TRUE(partial.AtEnd());
}

TEST(TaggedStream, OverLongLinesAreReadInPiecesWithoutLoss)
{
    // A line longer than the line buffer. In pieces of at most 510 characters, 1300 take at least
    // three reads.
    const std::string longLine(1300, 'a');
    const std::string text = longLine + "\nnext\n";
    {
        CMemoryStream stream(
            const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
        std::string joined;
        // Joining the pieces shows whether a character was lost or doubled where one piece ends
        // and the next begins.
        while (stream.ReadNextLine() && std::strcmp(stream.GetLineBuffer(), "next") != 0)
            joined += stream.GetLineBuffer();
        EXPECT_EQ(joined, longLine);
    }
    TempFolder folder;
    folder.write("long.txt", text);
    CFileStream file(folder.str().c_str(), "long.txt", "rt", 'test', false, kTextStream);
    std::string joined;
    while (file.ReadNextLine() && std::strcmp(file.GetLineBuffer(), "next") != 0) {
        EXPECT_LE(std::strlen(file.GetLineBuffer()), 510u);
        joined += file.GetLineBuffer();
    }
    EXPECT_EQ(joined, longLine);
}

TEST(TaggedStream, LongStringsAreCutSoTheyStayOneLine)
{
    const std::string longText(700, 'z');
    for (int32_t mode : { kTextStream, kBinaryStream }) {
        CMemoryStream stream(2048, 'test', false, mode);
        stream.WriteString(VRKStr(longText.c_str()));
        stream.WriteInt(9);
        stream.Rewind();
        VRKStr back;
        int32_t after = 0;
        stream.ReadString(back);
        // Reading the 9 proves that the cut string took up one line. Had the rest spilled over, it
        // would be read here instead.
        stream.ReadInt(after);
        EXPECT_EQ(std::string(back.getText()), longText.substr(0, CStream::kMaxWrittenLine)) << mode;
        EXPECT_EQ(after, 9) << mode;
    }
}

TEST(TaggedStream, StringReadReplacesTheValueInBothForms)
{
    for (int32_t mode : { kTextStream, kBinaryStream }) {
        CMemoryStream stream(64, 'test', false, mode);
        stream.WriteString(VRKStr("new"));
        stream.Rewind();
        // Longer than the new text, so both appending and a leftover tail would show.
        VRKStr value("old value");
        EXPECT_EQ(stream.ReadString(value), 1);
        EXPECT_STREQ(value.getText(), "new") << mode;
    }
}

TEST(TaggedStream, ShortTagValueKeepsTheBinaryStreamInStep)
{
    CMemoryStream stream(64, 'test', false, kBinaryStream);
    // All four bytes must be written, NULs included. If writing stopped at the first NUL, the
    // number behind the tag would be read two bytes out of step.
    stream.WriteTagValue(STag(0x41420000u)); // "AB" and two NULs
    stream.WriteInt(5);
    stream.Rewind();
    STag tag;
    int32_t value = 0;
    stream.ReadTagValue(tag);
    stream.ReadInt(value);
    EXPECT_EQ(tag, STag(0x41420000u));
    EXPECT_EQ(value, 5);
}

TEST(TaggedStream, TextNumbersReadLeniently)
{
    // "abc" reads as 0, "12xyz" as 12, the empty line as 0 and "-4.5e1" as -45. The calls answer 1
    // for each, so a caller cannot tell bad text from a real 0.
    const std::string text = "abc\n12xyz\n\n-4.5e1\n";
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    int32_t a = -1, b = -1;
    double c = -1, d = -1, e = -1;
    EXPECT_EQ(stream.ReadInt(a), 1);
    EXPECT_EQ(stream.ReadInt(b), 1);
    EXPECT_EQ(stream.ReadDouble(c), 1);
    EXPECT_EQ(stream.ReadDouble(d), 1);
    EXPECT_EQ(stream.ReadDouble(e), 1); // nothing left: still 1
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, -45.0);
}

TEST(TaggedStream, TextFloatsBeyondTheRangeAreHeldAtItsEndAndReadBackAlike)
{
    // An infinity would be written as "1.#INF", which reads back as 1.
    struct Case {
        const char* text;
        float expected;
    };
    // The largest float is about 3.4e38, so 1e39 is too big for a float but not for a double,
    // whose limit is about 1.8e308.
    const Case cases[] = {
        {"1e39\n", std::numeric_limits<float>::max()},
        {"-1e39\n", -std::numeric_limits<float>::max()},
        // Past the double's range too.
        {"8E750\n", std::numeric_limits<float>::max()},
        {"-1e373\n", -std::numeric_limits<float>::max()},
        {"2.5\n", 2.5f},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        CMemoryStream in(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
        float value = 0.0f;
        EXPECT_EQ(in.ReadFloat(value), 1);
        EXPECT_EQ(value, c.expected) << c.text;
        // The second half writes the held value and reads it again. The text must be exact enough
        // to give the same float and must not drift past the range.
        CMemoryStream out(64, 'test', false, kTextStream);
        out.WriteFloat(value);
        out.Rewind();
        float again = 0.0f;
        out.ReadFloat(again);
        EXPECT_EQ(again, value) << c.text;
    }
}

// Doubles and positions as floats: a text number past the double's range is
// held at its largest value, and written and read again it stays that.
TEST(TaggedStream, TextDoublesAndPositionsBeyondTheRangeAreHeldAtItsEnd)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"1e373\n", kLargest}, {"-1e3000\n", -kLargest}, {"8E750\n", kLargest}, {"2.5\n", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        CMemoryStream in(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
        double value = 0.0;
        EXPECT_EQ(in.ReadDouble(value), 1);
        EXPECT_EQ(value, c.expected);
        // Much roomier than the number needs, so a failure here cannot come from a full buffer.
        CMemoryStream out(1024, 'test', false, kTextStream);
        out.WriteDouble(value);
        out.Rewind();
        double again = 0.0;
        out.ReadDouble(again);
        EXPECT_EQ(again, value);
    }
    // Two numbers of 309 digits would pass the longest line written: one at a
    // time, as a damaged file gives them.
    const std::string text = "1e3000,-1e3000,100,7\n";
    CMemoryStream in(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    SPosition position;
    EXPECT_EQ(in.ReadPosition(position), 1);
    EXPECT_TRUE(std::isfinite(position.latitude));
    // The longitude is also wrapped to the circle, and that step must not turn the huge value into
    // a NaN or an infinity.
    EXPECT_TRUE(std::isfinite(position.longitude.value()));
    EXPECT_EQ(position.latitude, kLargest);
    EXPECT_EQ(position.altitude, 100.0);
    EXPECT_EQ(position.flag, 7);
    CMemoryStream out(2048, 'test', false, kTextStream);
    out.WritePosition(position);
    const std::string once(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    out.Rewind();
    SPosition again;
    out.ReadPosition(again);
    CMemoryStream twice(2048, 'test', false, kTextStream);
    twice.WritePosition(again);
    // The texts are compared, not the doubles: one pass rounds to six decimals, and a second pass
    // must then change nothing more.
    EXPECT_EQ(std::string(twice.GetBuffer(), static_cast<size_t>(twice.GetPosition())), once);
}

TEST(TaggedStream, SeekBeyondTheLengthGoesToTheEnd)
{
    // Nothing has been written, yet the length is 10: for a stream made with a size it is the size
    // of the buffer.
    CMemoryStream stream(10, 'test', false, kTextStream);
    stream.Seek(4);
    EXPECT_EQ(stream.GetPosition(), 4);
    stream.Seek(50);
    EXPECT_EQ(stream.GetPosition(), 10);
    EXPECT_TRUE(stream.AtEnd());
    // Seeking is held at both ends, so a negative target goes to the start.
    stream.Seek(-3);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(TaggedStream, UnindentStopsAtZero)
{
    CCountingStream stream('test', true, kTextStream);
    // An extra Unindent is ignored, not remembered: after it two steps in and one out must give 1,
    // not 0.
    stream.Unindent();
    EXPECT_EQ(stream.GetIndent(), 0);
    stream.Indent();
    stream.Indent();
    stream.Unindent();
    EXPECT_EQ(stream.GetIndent(), 1);
}

TEST(TaggedStream, IndentationStopsDeepeningAt255Tabs)
{
    CMemoryStream stream(1024, 'test', true, kTextStream);
    // 300 steps are asked for, but the line below must come out with 255 tabs.
    for (int i = 0; i < 300; ++i) stream.Indent();
    stream.WriteInt(1);
    // Appended, not added to a temporary: GCC 12's -O2 takes the latter for a
    // copy past the end of the short string.
    std::string expected(255, '\t');
    expected += "1\n";
    EXPECT_EQ(contents(stream), expected);
}

TEST(TaggedStream, FindTag)
{
    const std::string text = "<aaaa>\n1\n<bbbb> note\n2\n";
    CMemoryStream stream(
        const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), 'test', false, kTextStream);
    EXPECT_TRUE(stream.FindTag('bbbb'));
    int32_t value = 0;
    // FindTag leaves the stream behind the tag line, comment included, so the next read gets the
    // tag's value.
    stream.ReadInt(value);
    EXPECT_EQ(value, 2);
    stream.Rewind();
    // A failed search does not go back to where it began; it leaves the stream at the end, and a
    // caller who wants to search again must rewind.
    EXPECT_FALSE(stream.FindTag('cccc'));
    EXPECT_TRUE(stream.AtEnd());

    TempFolder folder;
    folder.write("f.txt", text);
    CFileStream file(folder.str().c_str(), "f.txt", "rt", 'test', false, kTextStream);
    EXPECT_FALSE(file.FindTag('cccc'));
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

TEST(TaggedStream, CountingStreamCountsWhatMemoryHolds)
{
    CTestRecord record;
    record.fill();
    for (bool comments : { false, true }) {
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            CCountingStream counter('test', comments, mode);
            record.WriteObject(counter);
            // The count serves as the exact buffer size. Since memory writes stop at the end of
            // the buffer, a count that is too small would cut the record and the read below would
            // fail.
            CMemoryStream memory(counter.GetCount(), 'test', comments, mode);
            record.WriteObject(memory);
            EXPECT_EQ(memory.GetPosition(), counter.GetCount()) << comments << " " << mode;
            memory.Rewind();
            CTestRecord back;
            back.ReadObject(memory, false);
            EXPECT_STREQ(back.mName.getText(), record.mName.getText());
            ASSERT_TRUE(back.mLeaf);
            EXPECT_STREQ(back.mLeaf->mLabel.getText(), "leaf label");
        }
    }
}

TEST(TaggedStream, MemoryCopyOfAFileDropsCarriageReturns)
{
    TempFolder folder;
    folder.write("c.txt", "<bgno>\r\n<numb>\r\n3\r\n<endo>\r\n");
    CFileStream file(folder.str().c_str(), "c.txt", "rt", 'test', false, kTextStream);
    // Moves the file off its start, so the test can show that the copy takes the whole file and
    // still puts the position back.
    file.ReadNextLine();
    const int32_t position = file.GetPosition();
    CMemoryStream copy(file);
    EXPECT_EQ(file.GetPosition(), position);
    // The file has 27 bytes in four lines. Without the four carriage returns 23 remain, and the
    // NUL makes 24.
    EXPECT_EQ(copy.GetLength(), 23 + 1); // the text without its CRs, and a NUL
    // The length is given explicitly, so the closing NUL is part of the comparison.
    EXPECT_EQ(std::string(copy.GetBuffer(), 24), std::string("<bgno>\n<numb>\n3\n<endo>\n\0", 24));
    CTestLeaf leaf;
    leaf.ReadObject(copy, false);
    EXPECT_EQ(leaf.mNumber, 3);
}

// A file of 2 GiB and more reports INT32_MAX bytes; a copy would need one
// byte more than a 32-bit length holds, so none is made. The file is sparse:
// nothing of it is read.
TEST(TaggedStream, MemoryCopyRefusesAFileOfTwoGigabytes)
{
    TempFolder folder;
    folder.write("big.bin", "x");
    // Ten bytes past 2 GiB, so the true size does not fit in a signed 32-bit number.
    std::filesystem::resize_file(folder.path() / "big.bin", (uint64_t{1} << 31) + 10);
    CFileStream file(folder.str().c_str(), "big.bin", "rb", 'test', false, kBinaryStream);
    ASSERT_EQ(file.GetLength(), INT32_MAX);
    CMemoryStream copy(file);
    // A refused copy is an empty stream with no buffer, so callers can test for null before they
    // use it.
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(copy.GetLength(), 0);
}

TEST(TaggedStream, MemoryWriteToCopiesUpToThePosition)
{
    CMemoryStream source(64, 'test', false, kTextStream);
    source.WriteInt(12);
    source.WriteInt(34);
    CMemoryStream target(64, 'test', false, kTextStream);
    source.WriteTo(target);
    // Only the 6 bytes before the position are copied, not the whole buffer of 64.
    EXPECT_EQ(contents(target), "12\n34\n");
}

TEST(TaggedStream, MemoryWritesStopAtTheBuffer)
{
    CMemoryStream stream(5, 'test', false, kTextStream);
    // Eight letters meet five bytes of room: the first five are stored, and the line end and the
    // number after them are dropped without moving the position.
    stream.WriteLine("abcdefgh");
    stream.WriteInt(7);
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(std::string(stream.GetBuffer(), 5), "abcde");
}

TEST(TaggedStream, TypeNames)
{
    CMemoryStream memory(1, 'test', false, kTextStream);
    CCountingStream counting('test', false, kTextStream);
    // Even without a file handle the stream can be made and asked for its type.
    CFileStream file(nullptr, 'test', false, kTextStream);
    EXPECT_STREQ(memory.GetTypeName(), "Memory");
    EXPECT_STREQ(counting.GetTypeName(), "Generic");
    EXPECT_STREQ(file.GetTypeName(), "File");
}

TEST(TaggedStream, FileThatCannotBeOpenedDoesNothing)
{
    TempFolder folder;
    // The constructor raises nothing for a missing file. Callers must ask IsOpen; reads and writes
    // answer 0 and the length is 0.
    CFileStream in(folder.str().c_str(), "missing.txt", "rt", 'test', false, kTextStream);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.ReadNextLine(), 0);
    EXPECT_EQ(in.WriteInt(3), 0);
    EXPECT_EQ(in.GetLength(), 0);
}

TEST(TaggedStream, DataNamesResolveBackslashesAndCase)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.file("World"));
    folder.write("World/Test.SIT", "<bgno>\n<numb>\n8\n<endo>\n");
    // The name differs from the disk in case and uses a backslash, and must still lead to
    // World/Test.SIT.
    CFileStream in(folder.str().c_str(), "world\\test.sit", "rt", 'levl', false, kTextStream);
    ASSERT_TRUE(in.IsOpen());
    CTestLeaf leaf;
    leaf.ReadObject(in, false);
    EXPECT_EQ(leaf.mNumber, 8);
}

TEST(KegFileStream, PositionsCountFromTheMemberAndReadingStopsAtItsEnd)
{
    TempFolder folder;
    // Three members back to back, as an archive holds them.
    const std::string first = "xxxxxxxxxx";
    const std::string member = "<bgno>\n<numb>\n4\n"; // its end tag is missing
    const std::string next = "<endo>\n<numb>\n9\n<endo>\n";
    folder.write("archive.bin", first + member + next);
    FILE* file = std::fopen(folder.file("archive.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The stream takes the handle's current place as the start of its member, so the file must
    // stand at byte 10 before the stream is made.
    std::fseek(file, static_cast<long>(first.size()), SEEK_SET);
    {
        CKegFileStream stream(file, static_cast<int32_t>(member.size()), 'test', false, kTextStream);
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(stream.GetLength(), static_cast<int32_t>(member.size()));
        char bytes[6];
        // The count goes in as the number of bytes wanted and comes back as the number read, so it
        // has to be set again before the next call.
        int32_t count = 6;
        EXPECT_EQ(stream.ReadBytes(bytes, count), 1);
        EXPECT_EQ(std::string(bytes, 6), "<bgno>");
        EXPECT_EQ(stream.GetPosition(), 6);
        stream.SeekToEnd();
        EXPECT_EQ(stream.GetPosition(), static_cast<int32_t>(member.size()));
        EXPECT_TRUE(stream.IsEOF());
        count = 4;
        // The file has more bytes behind the member, but the stream must not hand them out.
        EXPECT_EQ(stream.ReadBytes(bytes, count), 0);
        EXPECT_EQ(count, 0);
        stream.Rewind();
        CTestLeaf leaf;
        // The next member begins with an end line. A reader that went past its own member would
        // close the object there without an error.
        VRK_WinException e = raised([&] { leaf.ReadObject(stream, false); });
        // The stream was given a handle, not a name, so the message names no file.
        EXPECT_STREQ(e.getMessage(), "Stream corrupt. Cannot process next tag line [File].");
        EXPECT_EQ(leaf.mNumber, 4); // the next member's fields were not read
    }
    std::fclose(file); // not owned by the stream
}

// Gives each test a scratch folder of its own, in which the relative names of archives and loose
// files are found.
class KegFileStreamArchive : public kegtest::ScratchFolder { };

TEST_F(KegFileStreamArchive, ReadsAMemberOfAMountedArchive)
{
    // In a KEG archive the members lie back to back: the second member's
    // lines must not be taken for the first one's.
    kegtest::writeFile("data.keg",
        kegtest::makeKeg("DATA",
            { { "WORLD\\A.SIT", "<bgno>\r\n\t<numb>\r\n\t6\r\n<endo>\r\n" },
                { "WORLD\\B.SIT", "<bgno>\n<numb>\n4\n" }, { "WORLD\\C.SIT", "<endo>\n" } }));
    kegtest::writeFile("world/a.sit", "<bgno>\n<numb>\n1\n<endo>\n"); // hidden by the archive
    CKegManager keg;
    ASSERT_TRUE(keg.mount("data", true));
    {
        CKegFileStream stream("world", "a.sit", "rb", 'levl', false, kTextStream);
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_TRUE(stream.GetWriteComments()); // always set for members
        // 8 + 9 + 4 + 8 bytes, carriage returns and tabs included. The loose copy has 23, so the
        // length already tells which of the two was opened.
        EXPECT_EQ(stream.GetLength(), 29);
        CTestLeaf leaf;
        leaf.ReadObject(stream, false);
        EXPECT_EQ(leaf.mNumber, 6);
        EXPECT_EQ(stream.GetPosition(), 29);
        EXPECT_TRUE(stream.IsEOF());
        // Start and end are the member's own: rewinding must lead to its first byte, not to the
        // start of the archive.
        stream.Rewind();
        char first[6];
        int32_t count = 6;
        stream.ReadBytes(first, count);
        EXPECT_EQ(std::string(first, 6), "<bgno>");
    }
    {
        CKegFileStream stream("WORLD", "B.SIT", "rb", 'levl', false, kTextStream);
        CTestLeaf leaf;
        // B.SIT lacks its end line, and the member behind it consists of just that line. The error
        // shows that the two were not run together.
        VRK_WinException e = raised([&] { leaf.ReadObject(stream, false); });
        EXPECT_STREQ(e.getMessage(), "Stream corrupt. Cannot process next tag line [File] in WORLD\\B.SIT.");
        EXPECT_EQ(leaf.mNumber, 4);
    }
    // A name found neither in the archive nor on disk gives a closed stream and no exception; its
    // length and reads are 0.
    CKegFileStream missing("world", "none.sit", "rb", 'levl', false, kTextStream);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetLength(), 0);
    EXPECT_EQ(missing.ReadNextLine(), 0);
}

TEST_F(KegFileStreamArchive, ReadsALooseFileWithoutAnArchive)
{
    kegtest::writeFile("world/loose.sit", "<bgno>\n<numb>\n3\n<endo>\n");
    // No archive is mounted, so the stream falls back to the file on disk, whose name matches
    // without regard to case.
    CKegFileStream stream("world", "LOOSE.SIT", "rb", 'levl', false, kTextStream);
    ASSERT_TRUE(stream.IsOpen());
    // 7 + 7 + 2 + 7 bytes: for a loose file the length is that of the whole file.
    EXPECT_EQ(stream.GetLength(), 23);
    CTestLeaf leaf;
    leaf.ReadObject(stream, false);
    EXPECT_EQ(leaf.mNumber, 3);
}

} // namespace
