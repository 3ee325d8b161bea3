/*
 * Prints sound errors to stderr, remembering the reported names in a mutex-guarded set for the
 * whole run.
 */
#include "sound/library/error_report.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace MURO {

void reportSoundErrorOnce(const char* name, const std::string& text)
{
    static std::mutex guard;
    static std::set<std::string> reported;
    const std::string key = name ? name : "";
    std::lock_guard<std::mutex> lock(guard);
    // A later, different text for the same name is dropped too.
    if (!reported.insert(key).second) return;
    std::fprintf(stderr, "%s%s%s\n", key.c_str(), key.empty() ? "" : ": ", text.c_str());
}

} // namespace MURO
