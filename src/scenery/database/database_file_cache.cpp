#include "scenery/database/database_file_cache.h"

#include <cstdio>
#include <list>
#include <mutex>
#include <unordered_map>
#include <sys/stat.h>

#include "platform/file_stamp.h"
#include "platform/path.h"

namespace {

// Tables past this size are read in blocks from their files instead.
constexpr int64_t kMaxImageBytes = 16 << 20;
// The images kept at once, the most recently used first.
constexpr size_t kMaxImages = 32;

struct SImage {
    std::string path;  // host path
    platform::SFileStamp stamp;
    bool settled = false;  // a later change would move the stamp
    std::shared_ptr<const std::string> bytes;
};

std::mutex gImagesMutex;
std::list<SImage> gImages;

// The open read scopes of this thread and the images taken within them, by
// data name (null for a name that has none).
thread_local int tScopeDepth = 0;
thread_local std::unordered_map<std::string, std::shared_ptr<const std::string>> tScopeImages;

std::shared_ptr<const std::string> currentImage(const std::string& name);

std::shared_ptr<const std::string> readWhole(const std::string& path, int64_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    auto bytes = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
    const size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
    // A byte past the stamped size means the file grew while it was read.
    const bool whole = got == bytes->size() && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole ? bytes : nullptr;
}

}  // namespace

CDatabaseReadScope::CDatabaseReadScope() { ++tScopeDepth; }

CDatabaseReadScope::~CDatabaseReadScope()
{
    if (--tScopeDepth == 0) tScopeImages.clear();
}

std::shared_ptr<const std::string> databaseFileImage(const std::string& name)
{
    if (tScopeDepth == 0) return currentImage(name);
    const auto taken = tScopeImages.find(name);
    if (taken != tScopeImages.end()) return taken->second;
    std::shared_ptr<const std::string> image = currentImage(name);
    tScopeImages.emplace(name, image);
    return image;
}

namespace {

std::shared_ptr<const std::string> currentImage(const std::string& name)
{
    const platform::SResolvedPath resolved = platform::resolvePathWithStatus(name);
    const std::string& path = resolved.path;
    const struct stat& status = resolved.status;
    if (!resolved.exists || !S_ISREG(status.st_mode)) return nullptr;
    if (status.st_size <= 0 || status.st_size > kMaxImageBytes) return nullptr;
    const platform::SFileStamp stamp = platform::SFileStamp::of(status);

    std::lock_guard<std::mutex> lock(gImagesMutex);
    for (auto it = gImages.begin(); it != gImages.end(); ++it) {
        if (it->path != path) continue;
        if (it->settled && it->stamp == stamp) {
            gImages.splice(gImages.begin(), gImages, it);
            return it->bytes;
        }
        gImages.erase(it);
        break;
    }
    const timespec readAt = platform::changeClock();
    std::shared_ptr<const std::string> bytes = readWhole(path, status.st_size);
    if (!bytes) return nullptr;
    gImages.push_front({path, stamp, platform::isSettled(stamp, readAt), bytes});
    if (gImages.size() > kMaxImages) gImages.pop_back();
    return bytes;
}

}  // namespace
