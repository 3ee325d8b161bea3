#pragma once
// A small ordered set of mounted archives, searched in mount order.
#include "casklook/keg_file.h"

#include <memory>
#include <string>
#include <vector>

namespace casklook {

struct KegFileInfo;

inline constexpr int kMaxKegFiles = 100;

class CKegSet {
public:
    CKegSet() = default;
    virtual ~CKegSet() = default;
    CKegSet(const CKegSet&) = delete;
    CKegSet& operator=(const CKegSet&) = delete;

    // Does nothing; a subclass may act on it.
    virtual void hook() {}
    // The first mounted archive, in mount order, that holds the name fills
    // the answer; false when none does.
    virtual bool findFile(const std::string& name, KegFileInfo& info);
    // Mounts one more archive. More than kMaxKegFiles, or an archive that
    // does not mount, is fatal.
    virtual void mount(const std::string& path);
    // Drops every archive mounted from the file that `path` names (compared
    // without case); nothing when that file cannot be found.
    virtual void unmount(const std::string& path);
    // Mounts every archive again from its path; a failure is fatal.
    virtual void remountAll();

    int count() const { return static_cast<int>(mFiles.size()); }
    const CKegFile& file(int n) const { return *mFiles[static_cast<size_t>(n)]; }

private:
    std::vector<std::unique_ptr<CKegFile>> mFiles;
};

}  // namespace casklook
