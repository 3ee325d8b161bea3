// Textures embedded in model editor files.
#include "models/parts/part_texture.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "render/images/raw_art.h"

namespace {

// Characters a caller's name keeps: the field's 16 bytes hold 14 and the
// terminator with one to spare, as the file item may carry 15.
constexpr size_t kCallerNameLength = 14;
constexpr size_t kStreamNameLength = 15;

// The cut is at the first dot, not the last: "wood.pcx" and "wood.old.pcx" both give "wood.act",
// and a name without a dot just gains the extension.
std::string paletteName(const char* name)
{
    std::string act(name);
    const size_t dot = act.find('.');
    if (dot != std::string::npos) act.erase(dot);
    return act + ".act";
}

// A bare file name: no folder, drive or parent step can come from a file.
bool isBareName(std::string_view name)
{
    // The colon covers drive prefixes. Two dots are refused anywhere, so "a..b" fails as well as
    // "..", and an empty name is never bare.
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
        name.find("..") == std::string_view::npos && platform::isConfinedName(name);
}

// length must stay below 16: the field is zeroed first, so whatever follows the copied characters
// is the terminator. Longer text is cut silently, and null text leaves an empty name.
void copyName(char (&field)[16], const char* text, size_t length)
{
    std::memset(field, 0, sizeof field);
    if (text) std::memcpy(field, text, strnlen(text, length));
}

// Bytes of an art file, the count asked for, zeros where the file is short.
std::string artBytes(const std::string& name, size_t count)
{
    std::string bytes;
    // Clearing after a failed read makes the resize yield zeros only. A file longer than count is
    // cut to it.
    if (!kegReadWholeFile(kArtFolder, name.c_str(), bytes)) bytes.clear();
    bytes.resize(count, '\0');
    return bytes;
}

// 1 when the file holds these bytes, else writes them (when allowed);
// 0 when a different file was kept; -1 when writing failed.
int placeFile(const std::string& name, const std::vector<uint8_t>& bytes, bool replaceDifferent)
{
    const std::string_view wanted(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string existing;
    // When nothing can be read under that name, the bytes are written whatever replaceDifferent
    // says. The flag matters only for a readable file with other contents.
    if (readFolderFile(kArtFolder, name, existing)) {
        if (existing == wanted) return 1;
        if (!replaceDifferent) return 0;
    }
    return writeFolderFile(kArtFolder, name, wanted) ? 1 : -1;
}

}  // namespace

// The palette has its full size from the start, because ReadTag reads straight into it without
// resizing.
CPartTexture::CPartTexture() : mPalette(kPaletteBytes, 0) { }

// Only the name and size change here. mPixels and mPalette keep what ReadTag put there, since
// WriteTags fetches the art itself.
void CPartTexture::SetName(const char* name)
{
    copyName(mName, name, kCallerNameLength);
    // The lookup uses the name as cut, so a 20-character name is sized by its first 14 characters.
    mSize = isBareName(mName) ? kegGetFileSize(kArtFolder, mName) : -1;
    if (mSize > kMaxBytes) {
        // The size is reset before raising, so no oversized count stays behind for a later buffer
        // or write. The new name does stay.
        mSize = 0;
        VRK_RAISE_F(gMsgUnexpectedError, "CPartTexture::SetName - %s is larger than %d bytes", mName,
            static_cast<int>(kMaxBytes));
    }
}

// The size tag has to come before the pixel tag, because 'rawb' allocates by the mSize that 'rwsz'
// stored. WriteTags keeps that order.
int CPartTexture::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'txnm': {
        VRKStr text;
        stream.ReadString(text);
        copyName(mName, text.getText(), kStreamNameLength);
        return kTagHandled;
    }
    case 'rwsz': {
        int32_t size = 0;
        stream.ReadInt(size);
        // Checked before it is stored, as 'rawb' allocates this many bytes: 65536 passes, 65537
        // raises.
        if (size < 0 || size > kMaxBytes)
            VRK_RAISE_F(gMsgUnexpectedError, "CPartTexture::ReadTag - Bad raw size %d", static_cast<int>(size));
        mSize = size;
        return kTagHandled;
    }
    case 'rawb': {
        mPixels.assign(static_cast<size_t>(mSize > 0 ? mSize : 0), 0);
        // count goes in as the bytes wanted and is compared again after the call, so a short read
        // shows as a changed count.
        int32_t count = static_cast<int32_t>(mPixels.size());
        stream.ReadBytes(mPixels.data(), count);
        if (count != static_cast<int32_t>(mPixels.size()))
            VRK_RAISE("CPartTexture::ReadTag - Raw data cut short", gMsgUnexpectedError);
        return kTagHandled;
    }
    case 'palb': {
        int32_t count = kPaletteBytes;
        stream.ReadBytes(mPalette.data(), count);
        if (count != kPaletteBytes) VRK_RAISE("CPartTexture::ReadTag - Palette data cut short", gMsgUnexpectedError);
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CPartTexture::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('txnm', "---- texture name ----");
    stream.WriteString(VRKStr(mName));
    stream.WriteTag('rwsz', "---- raw size ----");
    stream.WriteInt(mSize);
    const bool bare = isBareName(mName);
    // The count is mSize, not the file's present length, so for a bare name the data matches the
    // size tag even if the art file has since grown or shrunk.
    const std::string pixels = bare ? artBytes(mName, static_cast<size_t>(mSize > 0 ? mSize : 0)) : std::string();
    stream.WriteTag('rawb', "---- raw data ----");
    stream.WriteBytes(pixels.data(), static_cast<int32_t>(pixels.size()));
    const std::string palette = bare ? artBytes(paletteName(mName), kPaletteBytes) : std::string(kPaletteBytes, '\0');
    stream.WriteTag('palb', "---- palette data ----");
    stream.WriteBytes(palette.data(), kPaletteBytes);
}

bool CPartTexture::HasExtractableName() const { return isBareName(mName); }

int CPartTexture::Extract(bool replaceDifferent)
{
    // ReadTag stores names from a stream unchecked, so the check belongs here, before any path is
    // built from the name.
    if (!HasExtractableName()) VRK_RAISE("Could not create texture file", gMsgUnexpectedError);
    const int pixels = placeFile(mName, mPixels, replaceDifferent);
    if (pixels < 0) VRK_RAISE("Could not create texture file", gMsgUnexpectedError);
    // The two files are placed independently: a kept pixel file does not stop the palette from
    // being written, but the result is then 0.
    const int palette = placeFile(paletteName(mName), mPalette, replaceDifferent);
    if (palette < 0) VRK_RAISE("Could not create act file", gMsgUnexpectedError);
    return pixels == 1 && palette == 1 ? 1 : 0;
}
