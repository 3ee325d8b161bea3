/*
 * Reads a headerless image whose shape is worked out from file sizes alone. A shared inspection
 * finds the companion files, derives the side and picks the pixel kind; the info call stops there,
 * while the load call goes on to allocate, read the palette and then fill the image row by row.
 * Failures send a message and end the call, and a partly filled image is never returned.
 */
#include "modeller/importer/raw_act_reader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "platform/path.h"

namespace modeller {

namespace {

// A missing file counts as -1.
int64_t rawFileSize(const std::string& path)
{
    // Directories and other things that are not regular files count as missing too, so they are
    // never opened as companions.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<int64_t>(status.st_size);
}

// Closes the file on each early return of the loader; a null file is left alone.
struct SClosingFile {
    FILE* file = nullptr;
    ~SClosingFile()
    {
        if (file) std::fclose(file);
    }
};

// Maps 0..255 onto the full 16-bit range: 255 gives 65535 and 128 gives 32896. As 65535 / 255 is
// exactly 257, this agrees with the palette's multiplication by 257.
uint16_t widen(int byte) { return static_cast<uint16_t>(byte * 65535 / 255); }

}  // namespace

std::string RawCompanionPath(const std::string& rawPath, const char* extension)
{
    // A dot counts as the start of an extension only after the last slash: "a.b/tex" with "act"
    // becomes "a.b/tex.act", not "a.act".
    const size_t slash = rawPath.find_last_of('/');
    const size_t dot = rawPath.rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? rawPath.substr(0, dot)
                                 : rawPath;
    const std::string name = stem + "." + extension;
    if (rawFileSize(name) >= 0) return name;
    return platform::resolvePath(name);
}

// Rows are stored one after another from y = 0. The coordinates are not checked, so they must lie
// inside the image.
std::array<uint16_t, 4> SRawImage::pixel64(int x, int y) const
{
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(info.width) + static_cast<size_t>(x);
    if (info.kind == 6) return pixels[at];
    const auto& colour = palette[indices[at]];
    return {colour[0], colour[1], colour[2], 65535};
}

bool RawActReader::inspect(const std::string& rawPath, SFiles& files, SRawImageInfo& info)
{
    const int64_t size = rawFileSize(rawPath);
    if (size <= 0) {
        message("Can't access file " + rawPath);
        return false;
    }
    files.act = RawCompanionPath(rawPath, "act");
    files.opa = RawCompanionPath(rawPath, "opa");
    // The palette is recognised by its exact size, 256 entries of 3 bytes. A file of another size
    // is ignored and the pixels are then taken as 3 bytes each.
    files.palette = rawFileSize(files.act) == 768;
    const int64_t pixels = files.palette ? size : size / 3;
    // Rounds the root to the nearest whole number, then squares it to prove the fit. With a
    // palette, 262144 bytes give side 512; 262143 also round to 512 but are refused, as 512 * 512
    // differs.
    const auto side = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(pixels)) + 0.5));
    if (side * side != pixels) {
        message("Can't determine square image size: " + rawPath);
        return false;
    }
    // Tested before the side is narrowed to int and before anything is allocated.
    if (side > kMaxRawSide) {
        message("Image too large: " + rawPath);
        return false;
    }
    files.side = static_cast<int>(side);
    files.opacity = rawFileSize(files.opa) == pixels;
    // A palette index has no room for opacity, so a paletted image with a matching opacity file is
    // expanded to kind 6.
    info.kind = files.opacity || !files.palette ? 6 : 2;
    info.width = info.height = files.side;
    return true;
}

int RawActReader::GetRawImageInfo(const std::string& rawPath, SRawImageInfo& info)
{
    SFiles files;
    return inspect(rawPath, files, info) ? 0 : 1;
}

std::unique_ptr<SRawImage> RawActReader::LoadRawImage(const std::string& rawPath, int& status)
{
    // Set to failure first, so each early return reports it without setting it again.
    status = 1;
    SFiles files;
    SRawImageInfo info;
    if (!inspect(rawPath, files, info)) return nullptr;
    std::unique_ptr<SRawImage> image;
    const size_t count = static_cast<size_t>(files.side) * static_cast<size_t>(files.side);
    try {
        image = std::make_unique<SRawImage>();
        // Only the store that the kind uses is sized; pixel64 picks the same one by the kind.
        if (info.kind == 2) image->indices.resize(count);
        else image->pixels.resize(count);
    } catch (const std::bad_alloc&) {
        message("Can't allocate bitmap storage: " + rawPath);
        return nullptr;
    }
    if (files.palette) {
        SClosingFile act{std::fopen(files.act.c_str(), "rb")};
        if (!act.file) {
            message("Can't open " + files.act);
            return nullptr;
        }
        uint8_t bytes[768];
        if (std::fread(bytes, 1, sizeof bytes, act.file) != sizeof bytes) {
            message("Error reading " + files.act);
            return nullptr;
        }
        for (size_t i = 0; i < 256; ++i)
            for (size_t c = 0; c < 3; ++c) image->palette[i][c] = static_cast<uint16_t>(bytes[i * 3 + c] * 257);
    }
    SClosingFile raw{std::fopen(rawPath.c_str(), "rb")};
    if (!raw.file) {
        message("Can't open " + rawPath);
        return nullptr;
    }
    SClosingFile opa;
    if (files.opacity) {
        opa.file = std::fopen(files.opa.c_str(), "rb");
        if (!opa.file) {
            message("Can't open " + files.opa);
            return nullptr;
        }
    }
    // One row at a time: a file shortened since its size was taken ends early.
    const size_t side = static_cast<size_t>(files.side);
    // Paletted input has one byte per pixel even when it is expanded to kind 6; only input without
    // a palette has three.
    const size_t rawRow = info.kind == 2 || files.palette ? side : side * 3;
    std::vector<uint8_t> row(rawRow), alpha(side);
    for (size_t y = 0; y < side; ++y) {
        if (std::fread(row.data(), 1, rawRow, raw.file) != rawRow) {
            message("Error reading " + rawPath);
            return nullptr;
        }
        if (opa.file && std::fread(alpha.data(), 1, side, opa.file) != side) {
            message("Error reading " + files.opa);
            return nullptr;
        }
        for (size_t x = 0; x < side; ++x) {
            const size_t at = y * side + x;
            if (info.kind == 2) {
                image->indices[at] = row[x];
                continue;
            }
            std::array<uint16_t, 4>& pixel = image->pixels[at];
            if (files.palette) {
                const auto& colour = image->palette[row[x]];
                pixel = {colour[0], colour[1], colour[2], 0};
            } else {
                pixel = {widen(row[x * 3]), widen(row[x * 3 + 1]), widen(row[x * 3 + 2]), 0};
            }
            // Without an opacity file each pixel is fully opaque.
            pixel[3] = opa.file ? widen(alpha[x]) : 65535;
        }
    }
    image->info = info;
    status = 0;
    return image;
}

}  // namespace modeller
