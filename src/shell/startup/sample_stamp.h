#pragma once
// The stamp makesample leaves in the folder it wrote, system/sample.stamp:
// its first line is the line `makesample --version` prints (the project's
// version and kSampleDataVersion), then follows every file makesample wrote,
// one a line, relative to the folder with "/" between names. A user's own
// files in the folder (notes, pictures, an editor's scratch file) are not
// listed: they are not the sample's. scripts/run writes the folder again
// when the stamp is missing, its first line differs from what the
// makesample at hand prints, or a file it lists is gone; so a new sample
// file needs no word in scripts/run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kSampleStampFile = "system/sample.stamp";

// The note makesample's --version adds to the project's version:
// "sample data N".
std::string sampleDataNote();

// Removes the folder's stamp before the folder is written, so that a run
// that fails half way leaves a folder scripts/run writes again. True when
// there is no stamp afterwards.
bool removeSampleStamp(const std::string& folder);

// One file of the folder as it was before makesample wrote: a file written
// since has another modification time, another file (a replacement renamed
// over it) or another size.
struct SSampleFileMark {
    std::filesystem::file_time_type written;
    uintmax_t file = 0;
    uintmax_t size = 0;
    bool operator==(const SSampleFileMark&) const = default;
};
using SampleFolderMarks = std::map<std::string, SSampleFileMark>;

// The files below the folder, by their names relative to it, the stamp
// itself left out (none when the folder does not exist).
SampleFolderMarks sampleFolderMarks(const std::string& folder);

// The files below the folder that are new or written since `before` was
// taken, sorted.
std::vector<std::string> sampleFilesWritten(const std::string& folder, const SampleFolderMarks& before);

// Writes the stamp of a folder written completely: the version line, then
// the files written since `before` was taken (sampleFilesWritten). False,
// with the reason in `error`, when it cannot.
bool writeSampleStamp(const std::string& folder, const std::string& versionLine, const SampleFolderMarks& before,
                      std::string* error);
