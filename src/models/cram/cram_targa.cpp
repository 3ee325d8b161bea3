/*
 * Reads true-colour TGA files for the cram in two steps: readCramTargaFile fetches the bytes and
 * parseCramTarga checks them and unpacks the pixels. Whatever the row and column order in the
 * file, the result is top row first, left to right, in red, green, blue order with a separate
 * alpha plane. Errors travel as a code that cramTargaMessage turns into text.
 */
#include "models/cram/cram_targa.h"

#include "foundation/archives/keg_manager.h"
#include "foundation/streams/byte_order.h"
#include "models/shape/shape_screen.h"

namespace {

constexpr size_t kHeaderSize = 18;
constexpr int kTrueColorImage = 2;
constexpr uint8_t kDescriptorRight = 0x10;
constexpr uint8_t kDescriptorTop = 0x20;

}  // namespace

ECramTargaError parseCramTarga(const uint8_t* bytes, size_t size, bool withPixels, SCramTarga& out)
{
    // Drops the pixels of an earlier parse, so that a failure cannot leave them beside the new
    // sizes.
    out = SCramTarga{};
    if (size < kHeaderSize) return ECramTargaError::kShort;
    const int idLength = bytes[0];
    const int colorMapType = bytes[1];
    const int imageType = bytes[2];
    const int colorMapLength = loadLE16(bytes + 5);
    const int colorMapBits = bytes[7];
    out.width = loadLE16(bytes + 12);
    out.height = loadLE16(bytes + 14);
    out.bits = bytes[16];
    out.descriptor = bytes[17];
    if (imageType != kTrueColorImage || (out.bits != 24 && out.bits != 32) || out.width == 0 || out.height == 0)
        return ECramTargaError::kNotTrueColor;
    // The pixels start behind the image id and, when the file has one, the
    // colour map.
    const size_t colorMapBytes =
        colorMapType != 0 ? (static_cast<size_t>(colorMapLength) * static_cast<size_t>(colorMapBits) + 7) / 8 : 0;
    // A colour map of 256 entries at 24 bits takes 768 bytes, so without an id the pixels start at
    // 786.
    const size_t offset = kHeaderSize + static_cast<size_t>(idLength) + colorMapBytes;
    const size_t pixelBytes = static_cast<size_t>(out.bits / 8);
    const size_t count = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    // The first test keeps size - offset from wrapping below zero, as both are unsigned.
    if (size < offset || size - offset < count * pixelBytes) return ECramTargaError::kShort;
    // Placed after the length test, so a header-only call also reports a file whose pixels are cut
    // short.
    if (!withPixels) return ECramTargaError::kNone;

    out.rgb.resize(3 * count);
    out.alpha.resize(count);
    const bool topFirst = out.descriptor & kDescriptorTop;
    const bool rightToLeft = out.descriptor & kDescriptorRight;
    const uint8_t* p = bytes + offset;
    bool anyAlpha = false;
    for (int fy = 0; fy < out.height; ++fy) {
        // Without the top bit the first row in the file is the bottom one: in a height of 4, file
        // row 0 goes to row 3.
        const int y = topFirst ? fy : out.height - 1 - fy;
        for (int fx = 0; fx < out.width; ++fx, p += pixelBytes) {
            const int x = rightToLeft ? out.width - 1 - fx : fx;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x);
            out.rgb[3 * at] = p[2];
            out.rgb[3 * at + 1] = p[1];
            out.rgb[3 * at + 2] = p[0];
            out.alpha[at] = pixelBytes == 4 ? p[3] : 255;
            // One pixel with alpha above 0 is enough to keep the file's alpha as it is.
            anyAlpha = anyAlpha || out.alpha[at] != 0;
        }
    }
    // A file whose alpha is 0 everywhere carries no opacity at all (many
    // painters write it so); it is opaque.
    if (!anyAlpha) std::fill(out.alpha.begin(), out.alpha.end(), uint8_t{255});
    return ECramTargaError::kNone;
}

std::string cramTargaMessage(ECramTargaError error, const std::string& name)
{
    if (error == ECramTargaError::kShort) return shapeFormat("Unable to read file (%s).", name.c_str());
    if (error == ECramTargaError::kNotTrueColor)
        return shapeFormat("ERROR: Not a 24- or 32-bit targa file: %s.", name.c_str());
    return {};
}

bool readCramTargaFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    FILE* file = kegOpen("art", name.c_str(), "rb");
    if (!file) return false;
    // An archive member ends before the archive does: read its size only.
    const int32_t size = kegGetOpenFileSize(file, "art", name.c_str());
    bytes.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
    // Cuts the buffer to what was really read, so a short read shows up as kShort in
    // parseCramTarga.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    kegClose(file);
    return true;
}
