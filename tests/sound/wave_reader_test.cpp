// The WAV reader against files made by sox, and against sox itself as the
// peer that reads them: rate, frames, bits and the converted samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/library/wave_reader.h"
#include "sound_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using sound_test::fixturePath;
using sound_test::le32;

// A file that cannot be opened gives an empty string, not an error, so a missing fixture shows up
// only in the checks that use the bytes.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The header of a file; the file is closed either way.
int readHeaderOf(const std::string& path, MURO::SWaveHeader& header, int32_t start = 0)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 99;
    const int result = MURO::readWaveHeader(file, start, header, path.c_str());
    // Only a successful read leaves the file for this helper to close. On any other result it
    // counts on readWaveHeader having closed it, and a second fclose on the same FILE would be
    // undefined behaviour.
    if (result == MURO::kWaveOk) std::fclose(file);
    return result;
}

int readHeaderOfBytes(const std::string& bytes, MURO::SWaveHeader& header)
{
    // The folder has to live until the header is read, so the read happens inside the return
    // statement, before the folder is destroyed.
    test_support::TempFolder folder;
    folder.write("x.wav", bytes);
    return readHeaderOf(folder.file("x.wav"), header);
}

// The peer: sox's own tools, which a missing install makes fail.
std::string soxTool(const std::string& tool, const std::vector<std::string>& args)
{
    const std::string program = "/usr/bin/" + tool;
    // EXPECT and not ASSERT, because the fatal form does not compile in a function that returns a
    // value. A missing or failing tool is recorded and the caller still gets whatever output there
    // was.
    EXPECT_TRUE(std::filesystem::exists(program)) << tool << " is missing (scripts/packages.txt lists sox)";
    const test_support::ProgramResult result = test_support::runProgram({program, args, "", "", 60});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

long soxiNumber(const std::string& option, const std::string& path)
{
    // The leading zero keeps std::stol from throwing when the tool printed nothing: empty output
    // becomes 0 and fails the caller's comparison. "44100" becomes "044100", which is still 44100
    // because stol reads base 10 by default.
    return std::stol("0" + soxTool("soxi", {option, path}));
}

TEST(WaveReader, HeadersOfSoxFilesAndTheirFaults)
{
    struct Case {
        const char* file;
        int result;
        int32_t bits;
        int32_t rate;
    };
    const Case cases[] = {
        {"tone8.wav", MURO::kWaveOk, 8, 11025},
        {"tone16.wav", MURO::kWaveOk, 16, 44100},
        {"silence.wav", MURO::kWaveOk, 8, 11025},
        // 96000 does not fit 16 bits: the rate keeps all 32.
        {"hi.wav", MURO::kWaveOk, 16, 96000},
        // Stereo passes the format check but only mono samples play.
        {"stereo.wav", MURO::kWaveFormatError, 0, 0},
        // Format tag 2: not PCM.
        {"adpcm.wav", MURO::kWaveFormatError, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MURO::SWaveHeader header;
        ASSERT_EQ(readHeaderOf(fixturePath(c.file), header), c.result);
        // For a refused file only the result counts; the zeros in its row are never compared.
        if (c.result != MURO::kWaveOk) continue;
        EXPECT_EQ(header.bits, c.bits);
        EXPECT_EQ(header.rate, c.rate);
        // WAV stores 8-bit samples unsigned and 16-bit samples signed.
        EXPECT_EQ(header.isSigned, c.bits == 16 ? 1 : 0);
        // 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header make 44.
        EXPECT_EQ(header.dataOffset, 44);
    }
}

TEST(WaveReader, RateFramesAndBitsAgreeWithSoxi)
{
    for (const char* name : {"tone8.wav", "tone16.wav", "silence.wav", "hi.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = fixturePath(name);
        MURO::SWaveHeader header;
        ASSERT_EQ(readHeaderOf(path, header), MURO::kWaveOk);
        EXPECT_EQ(header.rate, soxiNumber("-r", path));
        EXPECT_EQ(header.frames, soxiNumber("-s", path));
        EXPECT_EQ(header.bits, soxiNumber("-b", path));
    }
}

TEST(WaveReader, DataEqualsWhatSoxConvertsToSignedSamples)
{
    struct Case {
        const char* file;
        const char* type;
    };
    for (const Case c : {Case{"tone8.wav", "s8"}, Case{"tone16.wav", "s16"}, Case{"silence.wav", "s8"}}) {
        SCOPED_TRACE(c.file);
        test_support::TempFolder scratch;
        const std::string raw = scratch.file("peer.raw");
        // -D turns off sox's dithering, which could add noise to the samples and spoil a byte for
        // byte comparison.
        soxTool("sox", {"-D", fixturePath(c.file), "-t", c.type, raw});
        const std::string expected = readAll(raw);

        FILE* file = std::fopen(fixturePath(c.file).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        MURO::SWaveHeader header;
        ASSERT_EQ(MURO::readWaveHeader(file, 0, header), MURO::kWaveOk);
        // The buffer is sized in bytes, not frames: the 2205 mono frames of tone16.wav need 2205 *
        // (16 / 8) = 4410.
        std::string data(static_cast<size_t>(header.frames) * (header.bits / 8), '\0');
        EXPECT_TRUE(MURO::readWaveData(file, 0, header.dataOffset, header.bits, header.isSigned, header.frames,
            data.data()));
        std::fclose(file);
        EXPECT_EQ(data.size(), expected.size());
        // Compared as a bool so that a mismatch does not print both binary strings.
        EXPECT_TRUE(data == expected);
    }
}

TEST(WaveReader, FirstByteOfSilenceBecomesZero)
{
    FILE* file = std::fopen(fixturePath("silence.wav").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    MURO::SWaveHeader header;
    ASSERT_EQ(MURO::readWaveHeader(file, 0, header), MURO::kWaveOk);
    // Filled with 1 so that a sample the reader never wrote cannot pass for silence.
    std::vector<signed char> data(header.frames, 1);
    ASSERT_TRUE(MURO::readWaveData(file, 0, header.dataOffset, 8, 0, header.frames, data.data()));
    std::fclose(file);
    EXPECT_EQ(header.frames, 110);
    // Silence in unsigned 8-bit data is the midpoint 128, which becomes 0 as a signed sample.
    for (signed char sample : data) EXPECT_EQ(sample, 0);
}

// tone16.wav with a LIST chunk (odd-sized, so a pad byte follows) between
// "fmt " and "data" and its RIFF size mended.
std::string toneWithList(const std::string& list)
{
    std::string bytes = readAll(fixturePath("tone16.wav"));
    std::string chunk = "LIST" + le32(static_cast<uint32_t>(list.size())) + list;
    // The pad byte keeps the next chunk on an even offset and is not counted in the chunk's own
    // size.
    if (list.size() & 1) chunk += '\0';
    // 36 is where the "data" chunk begins: 12 bytes of RIFF header, then 8 + 16 of format chunk.
    bytes.insert(36, chunk);
    // The RIFF size leaves out its own first 8 bytes. It must grow with the inserted chunk, since
    // a RIFF that ends before the data is refused.
    sound_test::putLe32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    return bytes;
}

TEST(WaveReader, ListChunksAndTheirPadBytesAreSkipped)
{
    // The length 16 is given because the literal holds zero bytes, at which a plain conversion
    // would stop. The second list has 5 bytes and so brings in the pad byte.
    for (const std::string& list : {std::string("INFOISFT\x04\0\0\0sox\0", 16), std::string("INFOx")}) {
        MURO::SWaveHeader header;
        ASSERT_EQ(readHeaderOfBytes(toneWithList(list), header), MURO::kWaveOk);
        EXPECT_EQ(header.frames, 2205);
        // The 16-byte list puts the data at 44 + 8 + 16 = 68, the 5-byte one at 44 + 8 + 5 + 1 =
        // 58.
        EXPECT_EQ(header.dataOffset, 44 + 8 + static_cast<int32_t>(list.size() + (list.size() & 1)));
    }
}

TEST(WaveReader, MalformedHeadersAreFormatOrReadErrors)
{
    const std::string good = readAll(fixturePath("tone8.wav"));
    // Overwrites bytes in place, so the file keeps its length and only the named field is wrong.
    const auto with = [&](size_t at, const std::string& bytes) {
        std::string mended = good;
        mended.replace(at, bytes.size(), bytes);
        return mended;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    // Offsets are those of a plain 44-byte header: 16 format size, 22 channels, 24 rate, 28 byte
    // rate, 40 data size. Rate 0 also zeroes the byte rate, so the two still agree and the rate
    // itself must be refused. At 11025 Hz mono the byte rate is 11025 or 22050, so 11026 fits
    // neither sample size.
    const Case cases[] = {
        {"no RIFF", with(0, "RIFX"), MURO::kWaveFormatError},
        {"no WAVE", with(8, "WAVF"), MURO::kWaveFormatError},
        {"data before fmt", with(12, "data"), MURO::kWaveFormatError},
        {"format chunk of 8 bytes", with(16, le32(8)), MURO::kWaveFormatError},
        {"three channels", with(22, std::string("\x03\0", 2)), MURO::kWaveFormatError},
        {"rate 0", with(24, le32(0) + le32(0)), MURO::kWaveFormatError},
        {"byte rate of neither size", with(28, le32(11026)), MURO::kWaveFormatError},
        // A data size beyond the file is found before any allocation.
        {"data past the end", with(40, le32(0x7FFFFFF0)), MURO::kWaveFormatError},
        {"data one byte past the end", with(40, le32(1001)), MURO::kWaveFormatError},
        {"RIFF size ends before data", with(4, le32(30)), MURO::kWaveFormatError},
        {"eight bytes only", good.substr(0, 8), MURO::kWaveReadError},
        {"cut in the format chunk", good.substr(0, 30), MURO::kWaveReadError},
        {"empty", std::string(), MURO::kWaveReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MURO::SWaveHeader header;
        EXPECT_EQ(readHeaderOfBytes(c.bytes, header), c.result);
    }
    MURO::SWaveHeader header;
    // The counterpart of the 1001 case: a data size of 1000 ends exactly at the end of the file
    // and is accepted.
    EXPECT_EQ(readHeaderOfBytes(with(40, le32(1000)), header), MURO::kWaveOk);
}

TEST(WaveReader, HeaderOfAMemberInsideALargerFile)
{
    test_support::TempFolder folder;
    folder.write("pack.bin", std::string(100, 'x') + readAll(fixturePath("tone8.wav")));
    MURO::SWaveHeader header;
    ASSERT_EQ(readHeaderOf(folder.file("pack.bin"), header, 100), MURO::kWaveOk);
    EXPECT_EQ(header.frames, 1000);
    // The offset counts from the start of the member, not of the file: 44, although the data lies
    // at byte 144 of pack.bin.
    EXPECT_EQ(header.dataOffset, 44);
}

TEST(WaveReader, FormatTextsGoToTheErrorStreamOncePerFile)
{
    test_support::TempFolder folder;
    std::string bytes = readAll(fixturePath("adpcm.wav"));
    folder.write("a.wav", bytes);
    const std::string name = folder.file("a.wav");
    testing::internal::CaptureStderr();
    MURO::SWaveHeader header;
    // The same path each time, because the text is held back per file name.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readHeaderOf(name, header), MURO::kWaveFormatError);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string text = "Invalid \"fmt\" chunk tag: 0002  (Must be 0001h = Pulse Code Modulation)";
    EXPECT_NE(err.find(text), std::string::npos) << err;
    // First and last match at the same place mean one occurrence. Both searches would also agree
    // on npos, which the check before this rules out.
    EXPECT_EQ(err.find(text), err.rfind(text)) << err;
}

} // namespace
