#include "shell/startup/sample_stamp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/replace_file.h"
#include "shell/startup/sample_data.h"

namespace fs = std::filesystem;

std::string sampleDataNote() { return "sample data " + std::to_string(kSampleDataVersion); }

bool removeSampleStamp(const std::string& folder)
{
    std::error_code ec;
    fs::remove(fs::path(folder) / kSampleStampFile, ec);
    return !fs::exists(fs::path(folder) / kSampleStampFile, ec);
}

std::vector<std::string> sampleFolderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root(folder);
    for (fs::recursive_directory_iterator walk(root, ec), end; !ec && walk != end; walk.increment(ec)) {
        if (!walk->is_regular_file(ec)) continue;
        const std::string relative = walk->path().lexically_relative(root).generic_string();
        if (relative != kSampleStampFile) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool writeSampleStamp(const std::string& folder, const std::string& versionLine, std::string* error)
{
    std::string text = versionLine + "\n";
    for (const std::string& file : sampleFolderFiles(folder)) text += file + "\n";
    const fs::path stamp = fs::path(folder) / kSampleStampFile;
    if (platform::replaceFileContents(stamp.string(), text)) return true;
    if (error) *error = "cannot write " + stamp.string();
    return false;
}
