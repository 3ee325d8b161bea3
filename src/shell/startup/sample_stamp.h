#pragma once
// The stamp makesample leaves in the folder it wrote, system/sample.stamp:
// its first line is the line `makesample --version` prints (the project's
// version and kSampleDataVersion), then follows every file of the folder as
// makesample left it, one a line, relative to the folder with "/" between
// names. scripts/run writes the folder again when the stamp is missing, its
// first line differs from what the makesample at hand prints, or a file it
// lists is gone; so a new sample file needs no word in scripts/run.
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

// The files below the folder, sorted, the stamp itself left out.
std::vector<std::string> sampleFolderFiles(const std::string& folder);

// Writes the stamp of a folder written completely: the version line, then
// sampleFolderFiles. False, with the reason in `error`, when it cannot.
bool writeSampleStamp(const std::string& folder, const std::string& versionLine, std::string* error);
