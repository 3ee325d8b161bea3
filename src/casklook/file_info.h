#pragma once
// Where a file's data lives and what the disk says about a file. Names may be
// host paths or the program's backslash names; both are found on disk without
// regard to letter case (platform::resolvePath).
#include <cstdint>
#include <optional>
#include <string>

namespace casklook {

// The answer of the lookups: a loose file (offset 0, not in an archive) or a
// member of a mounted archive.
struct KegFileInfo {
    std::string name;      // as asked for
    std::string path;      // full path of the file that holds the data
    int32_t offset = 0;    // of the data in that file
    int32_t size = 0;
    int32_t inArchive = 0; // 1 for an archive member
    int32_t time = 0;      // modification time, seconds since 1970 UTC
    int32_t archiveTime = 0;
};

// The absolute, case-resolved host path of a name; none for an empty name.
std::optional<std::string> resolveFullPath(const std::string& name);

// Resolves info.name and fills the rest from the file on disk. False for an
// empty name or a file that does not exist.
bool lookupFile(KegFileInfo& info);

// The size of `folder`/`name` (just `name` when the folder is empty), -1 when
// there is no such file.
int64_t fileLength(const std::string& folder, const std::string& name);

// Its modification time in seconds since 1970, 0 when there is no such file.
int32_t fileTime(const std::string& folder, const std::string& name);

// Sets a file's modification time and leaves its access time as it is.
bool setFileTime(const std::string& path, int32_t time);

}  // namespace casklook
