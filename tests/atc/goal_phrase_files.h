#pragma once
// The ATC goal tests' speakers, grammars and wave (speakers 0 atc, 1 pilot,
// 2 atc, 3 atis, 4 atc, 5 user; phrase N of the grammar reads "[N]" and
// lasts 1 s), copied over a program's data folder so that its ATC log shows
// which phrases each message held.
#include <filesystem>
#include <string>

#include "platform/path.h"

namespace atc_test {

inline void copyGoalPhraseFiles(const std::string& data)
{
    const std::filesystem::path fixture = std::filesystem::path(ZAV_TEST_DATA_DIR) / "atc" / "goals";
    for (const char* sub : {"data", "sound"}) {
        const std::string target = platform::resolvePath(sub, data);
        std::filesystem::create_directories(target);
        for (const auto& entry : std::filesystem::directory_iterator(fixture / sub))
            std::filesystem::copy_file(entry.path(), std::filesystem::path(target) / entry.path().filename(),
                std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace atc_test
