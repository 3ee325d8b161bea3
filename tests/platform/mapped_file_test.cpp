// Mapped files: a file's exact bytes, nothing for what is no regular file,
// and a reopen that lets the earlier file go.
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(MappedFile, GivesAFilesBytesAndRefusesWhatIsNoRegularFile)
{
    test_support::TempFolder folder;
    // Bytes past a page, with zeros and high bytes that a text reading would lose.
    std::string large(70000, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) >> 3);
    writeFile(folder.path() / "large.bin", large);
    writeFile(folder.path() / "empty.bin", "");
    std::filesystem::create_directory(folder.path() / "folder");
    struct Case {
        const char* name;
        bool opens;
        std::string bytes;
    };
    const Case cases[] = {
        {"large.bin", true, large},
        {"empty.bin", true, ""},
        {"folder", false, ""},
        {"missing.bin", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MappedFile file;
        EXPECT_EQ(file.open((folder.path() / c.name).string()), c.opens);
        EXPECT_EQ(file.bytes(), c.bytes);
    }
}

TEST(MappedFile, OpeningAgainLetsTheEarlierFileGo)
{
    test_support::TempFolder folder;
    writeFile(folder.path() / "a.bin", "first file");
    writeFile(folder.path() / "b.bin", "second");
    platform::MappedFile file;
    ASSERT_TRUE(file.open((folder.path() / "a.bin").string()));
    ASSERT_TRUE(file.open((folder.path() / "b.bin").string()));
    EXPECT_EQ(file.bytes(), "second");
    EXPECT_FALSE(file.open((folder.path() / "missing.bin").string()));
    EXPECT_TRUE(file.bytes().empty());
}

}  // namespace
