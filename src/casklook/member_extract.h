#pragma once
// Copying archive members out to loose files. The destination is a host
// folder; a member's backslashes become folders below it. Names that would
// leave the destination (absolute, with a drive, with ".." or empty parts,
// or through a link that points elsewhere) are refused, and a copy that
// fails leaves nothing behind and the file it would have replaced untouched.
#include "casklook/keg_file.h"

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace casklook {

// Creates every folder of `path` up to its last '/' (an existing one is no
// error) and opens the file with `mode`; null when either fails.
FILE* createPathAndOpen(const std::string& path, const char* mode);

// Whether a member name may be written below a destination folder.
bool isSafeMemberName(std::string_view name);

// The member name as a relative host path ('/' between folders).
std::string hostMemberName(std::string_view name);

// The path a member is extracted to: the folder, a '/' unless the folder is
// empty or ends in one, and the member's whole name (recreating its folders)
// or its file name alone.
std::string extractionPath(const std::string& folder, std::string_view memberName, bool recreateFolders);

// Copies one member to extractionPath(...), which `resultPath` receives; the
// new file gets `createMode` (less the umask) and the member's time as its
// modification time. Every failure is shown with reportError and gives false.
bool extractArchiveMember(const CKegFile& archive, const KegDirEntry& member, const std::string& folder,
                          bool recreateFolders, mode_t createMode, std::string& resultPath);

// Whether a file of this name, starting with these bytes, is one the desktop
// would run rather than show (scripts, programs, launchers).
bool isRunnableFile(std::string_view name, std::string_view firstBytes);

// A folder of the viewer's own below the system's temporary folder, made on
// first use (mode 0700) and removed with everything in it when the object goes.
class CPrivateFolder {
public:
    CPrivateFolder() = default;
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    // The folder's path; empty when it cannot be made.
    const std::string& path();

private:
    std::string mPath;
};

}  // namespace casklook
