// File streams against files and traces recorded from the first file stream
// (tests/data/foundation/file_stream): the bytes written in each form and
// open mode, and for awkward input (CRLF and bare LF, NUL bytes, over-long
// lines, a last line without line feed, unknown items) every line read with
// the position and end-of-file state after it. Buffering must not change a
// byte or a position. One position differs from the first recording on
// purpose: a last line without line feed that holds a NUL byte advances the
// position by every byte read (1407, the file's length), not only by the
// bytes before the NUL. ZAV_WRITE_GOLDEN=1 writes the files afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_file_stream.h"
#include "stream_test_support.h"

namespace {

using stream_test::CTestLeaf;
using stream_test::CTestRecord;
using stream_test::TempFolder;

const std::filesystem::path kGolden = std::filesystem::path(ZAV_TEST_DATA_DIR) / "foundation" / "file_stream";

std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void expectGolden(const std::string& name, const std::string& bytes)
{
    if (std::getenv("ZAV_WRITE_GOLDEN") != nullptr) {
        writeBytes(kGolden / name, bytes);
        return;
    }
    EXPECT_EQ(bytes, readBytes(kGolden / name)) << name;
}

// A record with a nested leaf, the same every run.
void fillRecord(CTestRecord& record)
{
    record.fill();
    record.mLeaf = std::make_unique<CTestLeaf>();
    record.mLeaf->mNumber = -7;
    record.mLeaf->mLabel = "leaf <with> a bracket";
}

struct WriteCase {
    const char* golden;
    const char* openMode;
    int32_t mode;
    bool comments;
};

TEST(FileStreamGolden, WrittenBytesInEveryFormAndMode)
{
    const WriteCase cases[] = {
        {"record_wt_comments.txt", "wt", kTextStream, true},
        {"record_wt_plain.txt", "wt", kTextStream, false},
        {"record_wb_text.txt", "wb", kTextStream, true},
        {"record_wb_binary.bin", "wb", kBinaryStream, true},
        {"record_wb_binary_plain.bin", "wb", kBinaryStream, false},
    };
    for (const WriteCase& c : cases) {
        TempFolder folder;
        std::ostringstream positions;
        {
            CFileStream out(folder.str().c_str(), "out", c.openMode, 'test', c.comments, c.mode);
            ASSERT_TRUE(out.IsOpen());
            for (int i = 0; i < 3; ++i) {
                CTestRecord record;
                fillRecord(record);
                record.mInt = i;
                record.WriteObject(out);
                positions << out.GetPosition() << ' ' << out.GetLength() << '\n';
            }
            out.WriteBytes("raw\n", 4);
            out.WriteLine("last line");
            positions << out.GetPosition() << '\n';
        }
        expectGolden(c.golden, readBytes(folder.path() / "out"));
        expectGolden(std::string(c.golden) + ".positions", positions.str());
    }
}

// Every line with the position and end-of-file state after it.
std::string lineTrace(CFileStream& in)
{
    std::ostringstream trace;
    char line[600];
    for (int capacity : {512, 40, 512, 3, 512}) {
        for (int n = 0; n < 6; ++n) {
            int got = in.ReadLine(line, capacity);
            trace << capacity << ' ' << got << ' ' << in.GetPosition() << ' ' << in.IsEOF() << " [" << line
                  << "]\n";
            if (!got) break;
        }
    }
    return trace.str();
}

std::string awkwardText()
{
    std::string text = "<abcd> comment\r\n\t\t12\r\nbare lf\n\r\n\tcr\rinside\r\n";
    text += std::string("nul") + '\0' + "hidden\r\n";
    text += std::string(700, 'x') + "\r\n";
    text += "\t\t<bgno>\n<endo>\n";
    text += std::string("bin") + '\0' + "ary" + '\0' + '\0';
    text += std::string(600, 'y') + '\0';
    text += "no line feed at the end";
    return text;
}

TEST(FileStreamGolden, LinesPositionsAndEndOfFile)
{
    TempFolder folder;
    writeBytes(folder.path() / "in", awkwardText());
    std::string trace;
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CFileStream in(folder.str().c_str(), "in", mode == kTextStream ? "rt" : "rb", 'test', false, mode);
        trace += lineTrace(in);
        in.Seek(5);
        trace += lineTrace(in);
        in.Rewind();
        char bytes[10] = {};
        int32_t count = 9;
        const int32_t read = in.ReadBytes(bytes, count);
        trace += std::to_string(read) + " " + std::to_string(count) + " " + std::to_string(in.GetPosition()) + "\n";
        trace += lineTrace(in);
        in.SeekToEnd();
        trace += lineTrace(in);
    }
    // A member of a larger file read through a member stream.
    FILE* file = std::fopen((folder.path() / "in").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 17, SEEK_SET);
    {
        CKegFileStream member(file, 100, 'test', false, kTextStream);
        trace += lineTrace(member);
    }
    std::fclose(file);
    expectGolden("lines.trace", trace);
}

// Lines of every length up to a few chunks, with tabs, CRs, NULs and
// brackets at every place, ending in LF, CR LF or (the last) nothing; over
// three blocks, so that lines also cross from one block into the next.
std::string mixedLines()
{
    std::mt19937 random(43);
    const char bytes[] = { 'a', 'b', '\t', '\r', '\0', '<', ' ', '9' };
    std::string text;
    while (text.size() < 3 * 65536 + 1000) {
        const size_t length = random() % 80;
        // Mostly plain lines, as streams hold them.
        const bool plain = random() % 4 != 0;
        size_t tabs = random() % 20;
        for (size_t i = 0; i < length; ++i) {
            if (tabs > 0) {
                text += '\t';
                --tabs;
            } else {
                text += plain ? bytes[random() % 2] : bytes[random() % sizeof bytes];
            }
        }
        text += random() % 2 ? "\r\n" : "\n";
    }
    return text + "\t\tno line feed";
}

// What a reader sees of each line: result, text, position, end of file.
std::string readEveryLine(CFileStream& in, int capacity)
{
    std::string seen;
    char line[600];
    for (;;) {
        const int got = in.ReadLine(line, capacity);
        seen += std::to_string(got) + " [" + line + "] " + std::to_string(in.GetPosition()) + ' ' +
                std::to_string(in.IsEOF()) + '\n';
        if (!got) return seen;
    }
}

TEST(FileStreamGolden, FullBufferLinesReadAsShortBufferLines)
{
    // Callers with a full line buffer get their lines cut out of the block
    // at once; those with a smaller one go the long way. For lines that fit
    // both, each must see the same text, position and end-of-file state.
    TempFolder folder;
    const std::string text = mixedLines();
    writeBytes(folder.path() / "in", text);
    const std::string name = (folder.path() / "in").string();
    constexpr int kShortBuffer = 100;
    {
        CFileStream full("", name.c_str(), "rt", 'test', false, kTextStream);
        CFileStream brief("", name.c_str(), "rt", 'test', false, kTextStream);
        EXPECT_EQ(readEveryLine(full, CStream::kLineCapacity), readEveryLine(brief, kShortBuffer));
    }
    // Member streams stop at the member's end, also inside a line and right
    // before a line feed that the file holds but the member does not.
    std::vector<int32_t> lengths = { 1, 40, 65536 + 7, static_cast<int32_t>(text.size()) - 3 };
    for (size_t feed = text.find('\n', 100); lengths.size() < 8; feed = text.find('\n', feed + 5000))
        lengths.push_back(static_cast<int32_t>(feed - 3 - lengths.size() % 2));
    for (int32_t length : lengths) {
        FILE* first = std::fopen(name.c_str(), "rb");
        FILE* second = std::fopen(name.c_str(), "rb");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        std::fseek(first, 3, SEEK_SET);
        std::fseek(second, 3, SEEK_SET);
        {
            CKegFileStream full(first, length, 'test', false, kTextStream);
            CKegFileStream brief(second, length, 'test', false, kTextStream);
            EXPECT_EQ(readEveryLine(full, CStream::kLineCapacity), readEveryLine(brief, kShortBuffer)) << length;
        }
        std::fclose(first);
        std::fclose(second);
    }
}

// Skipping unknown items: the lines the reader sees and where it stands.
class CSkippingReader : public CStreamableObject {
public:
    std::ostringstream trace;
    int ReadTag(STag tag, CStream& in) override
    {
        trace << tag.getText() << ' ' << in.GetPosition() << '\n';
        if (tag == 'keep') {
            VRKStr value;
            in.ReadString(value);
            trace << "  " << value.getText() << ' ' << in.GetPosition() << '\n';
            return 1;
        }
        return CStreamableObject::ReadTag(tag, in);
    }
};

TEST(FileStreamGolden, SkippedItemsLeaveTheReaderAtTheNextTag)
{
    TempFolder folder;
    const std::string text =
        "<bgno>\r\n\t<unkn>\r\n\tvalue one\r\n\tvalue <two>\r\n\t<keep>\r\n\tkept\r\n"
        "\t<nest>\r\n\t<bgno>\r\n\t\t<a___>\r\n\t\t<bgno>\r\n\t\t<endo>\r\n\t<endo>\r\n"
        "\t<keep>\r\n\tagain\r\n\t<last>\r\n\tx <bgn\r\n<endo>\r\n";
    writeBytes(folder.path() / "skip", text);
    std::string trace;
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CFileStream in(folder.str().c_str(), "skip", "rt", 'test', false, mode);
        CSkippingReader reader;
        try {
            reader.ReadObject(in, false);
        } catch (...) {
            reader.trace << "raised\n";
        }
        trace += reader.trace.str() + std::to_string(in.GetPosition()) + " " + std::to_string(in.IsEOF()) + "\n";
    }
    expectGolden("skip.trace", trace);
}

}  // namespace
