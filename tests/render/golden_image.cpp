/*
 * Encodes, decodes and compares the pictures of the renderer tests. compareWithGolden either saves
 * the given picture as the new reference or reads the stored one back and counts the pixels that
 * differ. Writing goes through encodePng, and readPng accepts just the narrow PNG form described
 * in the header. tgaImage turns screen shot bytes into the same top-first RGB layout, so that they
 * can be compared too.
 */
#include "golden_image.h"

#include "render/images/png_file.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace golden {

namespace {

// Reads a big-endian number, as PNG stores them: 00 00 01 00 gives 256. The casts keep a first
// byte of 128 or more from being shifted into the sign bit of an int.
uint32_t getBE(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool writePng(const std::string& path, const SImage& image) {
    const std::string file = encodePng(image.width, image.height, image.rgb.data());
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

bool readPng(const std::string& path, SImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) return false;
    std::vector<uint8_t> z;
    size_t at = 8;
    // A chunk is its data plus 12 bytes: length, type and checksum of four each. Chunks of other
    // types are stepped over.
    while (at + 12 <= file.size()) {
        const uint32_t length = getBE(&file[at]);
        if (at + 12 + length > file.size()) return false;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            // The length is tested first because data[12] needs 13 bytes. Accepted are 8 bits a
            // channel, colour type 2 (RGB) and no interlacing.
            if (length < 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
            image.width = static_cast<int>(getBE(data));
            image.height = static_cast<int>(getBE(data + 4));
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so they are joined
            // before decoding.
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Stored deflate blocks only.
    std::vector<uint8_t> raw;
    // Skips the two-byte zlib header.
    size_t p = 2;
    for (;;) {
        if (p + 5 > z.size()) return false;
        const uint8_t head = z[p];
        // Bits 1 and 2 hold the block type, 0 for stored; bit 0 marks the last block. The bytes 01
        // 03 00 FC FF announce a last block of three bytes.
        if ((head & 6) != 0) return false;
        const size_t n = z[p + 1] | (size_t{z[p + 2]} << 8);
        p += 5;
        if (p + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + static_cast<long>(p), z.begin() + static_cast<long>(p + n));
        p += n;
        if (head & 1) break;
    }
    const size_t stride = static_cast<size_t>(image.width) * 3;
    // Each row has a filter byte before its pixels: a 2 x 2 picture needs (6 + 1) * 2 = 14 bytes.
    if (raw.size() != (stride + 1) * static_cast<size_t>(image.height)) return false;
    image.rgb.clear();
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &raw[static_cast<size_t>(y) * (stride + 1)];
        if (row[0] != 0) return false;
        image.rgb.insert(image.rgb.end(), row + 1, row + 1 + stride);
    }
    return true;
}

std::string compareWithGolden(const std::string& name, const SImage& actual, int tolerance, size_t allowed,
                              const std::string& folder) {
    const std::string base = std::string(ZAV_TEST_DATA_DIR) + "/" + folder + "/" + name;
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && update[0] == '1') {
        writePng(base + ".png", actual);
        return "";
    }
    SImage expected;
    std::string problem;
    if (!readPng(base + ".png", expected)) {
        problem = "no readable golden image " + base + ".png";
    } else if (expected.width != actual.width || expected.height != actual.height) {
        // The sizes must agree before the loop below, which indexes both pictures with the same
        // offsets.
        problem = "size differs from " + base + ".png";
    } else {
        size_t differing = 0;
        for (size_t i = 0; i < actual.rgb.size(); i += 3)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(actual.rgb[i + c] - expected.rgb[i + c]) > tolerance) {
                    ++differing;
                    // A pixel counts once, however many of its channels are off.
                    break;
                }
        if (differing > allowed) problem = std::to_string(differing) + " pixels differ from " + base + ".png";
    }
    if (!problem.empty()) {
        writePng(base + ".actual.png", actual);
        problem += " (actual image written to " + base + ".actual.png)";
    }
    return problem;
}

SImage tgaImage(const std::string& file) {
    SImage image;
    if (file.size() < 18) return image;
    image.width = static_cast<uint8_t>(file[12]) | static_cast<uint8_t>(file[13]) << 8;
    image.height = static_cast<uint8_t>(file[14]) | static_cast<uint8_t>(file[15]) << 8;
    // The size must fit exactly: 2 x 1 pixels make 18 + 6 = 24 bytes. A fresh image is returned
    // because width and height are already filled in.
    if (file[16] != 24 || file.size() != 18u + 3u * static_cast<size_t>(image.width) * image.height) return SImage();
    for (size_t at = 18; at < file.size(); at += 3)
        for (size_t channel : {2, 1, 0}) image.rgb.push_back(static_cast<uint8_t>(file[at + channel]));
    return image;
}

}  // namespace golden
