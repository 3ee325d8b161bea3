/*
 * Replaces whole files, passing the bytes on unconverted, so text that needs CR LF must go through
 * withCrLf first.
 */
#include "scenery/whole_file.h"

#include "foundation/keg_manager.h"
#include "platform/path.h"
#include "platform/replace_file.h"

bool writeWholeFile(const char* folder, const char* name, const std::string& bytes)
{
    return platform::replaceFileContents(platform::resolvePath(kegMakePath(folder, name)), bytes);
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // Existing CRs are not checked for: "a\r\n" becomes "a\r\r\n", so pass LF-only text, once.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
