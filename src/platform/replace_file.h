#pragma once
// Writing a whole file so that a reader never sees it half written: the bytes
// go to a temporary file in the same folder, which is then renamed over the
// target. A failure leaves the old file as it was. A path that is a symbolic
// link replaces the file the link points to (the temporary file goes beside
// that file) and keeps the link.
#include <string>
#include <string_view>

namespace platform {

// Replaces (or creates) the file at a host path with `bytes`. False when the
// folder does not exist or a write fails; the temporary file is removed then,
// and `error` (when given) gets the system's error number of the failure.
bool replaceFileContents(const std::string& hostPath, std::string_view bytes, int* error = nullptr);

// A replacement written in several steps: create() makes the temporary file
// beside the target (so a program can tell at once that the target cannot be
// written), write() adds bytes, commit() renames it over the target. Without
// a successful commit the temporary file is removed and the target is left
// as it was.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file cannot be created (no such folder, no
    // permission). First removes the temporary files of this target that a
    // process no longer running left behind.
    bool create(const std::string& hostPath);
    bool write(std::string_view bytes);
    // Closes and renames; false (and the temporary file removed) when a write,
    // the close or the rename failed.
    bool commit();
    // Removes the temporary file without touching the target.
    void discard();
    bool isOpen() const { return mFd >= 0; }
    // The system's error number of the step that failed (0 while none did),
    // for a message that says why.
    int error() const { return mError; }

private:
    std::string mTarget;
    std::string mTemporary;
    int mFd = -1;
    bool mFailed = false;
    int mError = 0;
};

}  // namespace platform
