/*
 * Takes a snapshot of a folder's files (time, inode, size), compares a later one with it, and
 * lists in a stamp file what was written in between. The order of calls matters: the old stamp is
 * removed and the first snapshot taken before the folder is written, and writeSampleStamp comes
 * after the last file.
 */
#include "shell/startup/sample_stamp.h"

#include <sys/stat.h>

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

SampleFolderMarks sampleFolderMarks(const std::string& folder)
{
    SampleFolderMarks marks;
    std::error_code ec;
    const fs::path root(folder);
    // The error_code overloads do not throw: for a missing folder ec is set at once and the result
    // is empty. An error left by one entry is cleared by the next successful increment.
    for (fs::recursive_directory_iterator walk(root, ec), end; !ec && walk != end; walk.increment(ec)) {
        if (!walk->is_regular_file(ec)) continue;
        const std::string relative = walk->path().lexically_relative(root).generic_string();
        if (relative == kSampleStampFile) continue;
        struct stat info{};
        if (::stat(walk->path().c_str(), &info) != 0) continue;
        SSampleFileMark& mark = marks[relative];
        mark.written = walk->last_write_time(ec);
        mark.file = static_cast<uintmax_t>(info.st_ino);
        mark.size = static_cast<uintmax_t>(info.st_size);
    }
    return marks;
}

std::vector<std::string> sampleFilesWritten(const std::string& folder, const SampleFolderMarks& before)
{
    std::vector<std::string> files;
    for (const auto& [name, mark] : sampleFolderMarks(folder)) {
        const auto earlier = before.find(name);
        // Only files present now are looked at, so one deleted since the first snapshot is not
        // reported.
        if (earlier == before.end() || !(earlier->second == mark)) files.push_back(name);
    }
    // The map keeps its names sorted.
    return files;
}

bool writeSampleStamp(const std::string& folder, const std::string& versionLine, const SampleFolderMarks& before,
                      std::string* error)
{
    std::string text = versionLine + "\n";
    for (const std::string& file : sampleFilesWritten(folder, before)) text += file + "\n";
    const fs::path stamp = fs::path(folder) / kSampleStampFile;
    if (platform::replaceFileContents(stamp.string(), text)) return true;
    if (error) *error = "cannot write " + stamp.string();
    return false;
}
