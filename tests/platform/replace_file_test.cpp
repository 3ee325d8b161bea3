// Whole-file replacement: the temporary files that an interrupted save left
// beside its target go when the next save of the same file starts, and only
// those.
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(ReplaceFile, TheNextSaveRemovesWhatAnEndedSaveLeftOfTheSameFile)
{
    test_support::TempFolder folder;
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".world.sit." + ended + ".0.tmp", true},
        {".world.sit." + ended + ".17.tmp", true},
        // A process that still runs may be saving right now.
        {".world.sit." + running + ".3.tmp", false},
        // Another file's, and names that only look alike.
        {".other.sit." + ended + ".0.tmp", false},
        {".world.sit." + ended + ".tmp", false},
        {".world.sit.x" + ended + ".0.tmp", false},
        {"world.sit." + ended + ".0.tmp", false},
        {".world.sit." + ended + ".0.tmp.keep", false},
    };
    for (const Case& c : cases) folder.write(c.name, std::string(4096, 'x'));

    ASSERT_TRUE(platform::replaceFileContents(folder.file("world.sit"), "saved"));
    EXPECT_EQ(folder.read("world.sit"), "saved");
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder.path() / c.name), !c.removed) << c.name;
    // Nothing of the save itself stays behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1 + 6);
}

}  // namespace
