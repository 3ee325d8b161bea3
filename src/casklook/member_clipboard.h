#pragma once
// Copy of archive members to the clipboard. The desktop takes files from the
// clipboard as a list of file:// URIs, so the members are extracted, with
// their bytes, into a fresh private folder and their URIs (one a line) go on
// the clipboard as text. The folder lives until the next copy or the end of
// the viewer, which also empties the clipboard if it still holds the list.
#include "casklook/keg_file.h"
#include "casklook/member_extract.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casklook {

// file:// and the path with every byte outside letters, digits, "-._~/"
// percent-encoded.
std::string fileUri(std::string_view path);

class CMemberClipboard {
public:
    CMemberClipboard() = default;
    ~CMemberClipboard();
    CMemberClipboard(const CMemberClipboard&) = delete;
    CMemberClipboard& operator=(const CMemberClipboard&) = delete;

    // Extracts the members (with their folders, so equal file names in
    // different folders stay apart) and offers their URIs. False when nothing
    // could be extracted; a member that fails is reported and left out.
    bool copy(const CKegFile& archive, const std::vector<const KegDirEntry*>& members);
    // The text last put on the clipboard.
    const std::string& text() const { return mText; }
    // Empties the clipboard when it still holds our list.
    void release();

private:
    std::unique_ptr<CPrivateFolder> mFolder;
    std::string mText;
};

}  // namespace casklook
