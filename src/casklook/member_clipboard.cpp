/*
 * Offers archive members to the desktop as URIs of extracted copies. copy() extracts into a new
 * private folder, drops the previous list and then keeps the new folder and text; release() undoes
 * that. mText and mFolder are set and cleared together, so empty text means that nothing is held.
 */
#include "casklook/member_clipboard.h"

#include "casklook/error_report.h"

#include <SDL.h>
#include <sys/stat.h>

namespace casklook {

std::string fileUri(std::string_view path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += c;
        } else {
            // The high half comes first, so a space, 0x20, becomes %20.
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

CMemberClipboard::~CMemberClipboard()
{
    release();
}

bool CMemberClipboard::copy(const CKegFile& archive, const std::vector<const KegDirEntry*>& members)
{
    auto folder = std::make_unique<CPrivateFolder>();
    if (folder->path().empty()) {
        reportError("Can't create a temporary folder for the copy");
        return false;
    }
    std::string text;
    for (const KegDirEntry* member : members) {
        std::string path;
        if (!extractArchiveMember(archive, *member, folder->path(), true, S_IRUSR | S_IWUSR, path)) continue;
        text += fileUri(path) + "\n";
    }
    if (text.empty()) return false;
    // The old list goes only after something was extracted, so a copy that yields nothing leaves
    // it usable.
    release();
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        reportError("Can't copy to the clipboard: %s", SDL_GetError());
        return false;
    }
    mFolder = std::move(folder);
    mText = std::move(text);
    return true;
}

void CMemberClipboard::release()
{
    if (mText.empty()) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* held = SDL_GetClipboardText();
        // Text that another program has put there since is left alone.
        if (held && mText == held) SDL_SetClipboardText("");
        SDL_free(held);
    }
    mText.clear();
    mFolder.reset();
}

}  // namespace casklook
