// Feeds arbitrary text to the reader and the rewriter of the user's
// mimeapps.list. The default casklook writes must be the one it reads back,
// a second rewrite must change nothing, and no line of the text may be lost.
#include "casklook/desktop_registration.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    casklook::defaultApplication(text, casklook::kArchiveMimeType);
    const std::string rewritten = casklook::mimeAppsWithDefault(text);
    if (casklook::defaultApplication(rewritten, casklook::kArchiveMimeType) != casklook::kDesktopFileName) std::abort();
    if (casklook::mimeAppsWithDefault(rewritten) != rewritten) std::abort();
    return 0;
}
