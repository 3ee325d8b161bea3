#pragma once
// The image reader of the system's RAW textures: square headerless images of
// 8-bit palette indices with a 768-byte ACT palette beside them (and maybe an
// OPA file of 8-bit opacities), or of 24-bit pixels without a palette.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeller/descriptors/plugin_descriptors.h"

namespace modeller {

// The side beyond which an image is refused: a sparse or hostile size must
// not ask for gigabytes of 64-bit pixels.
inline constexpr int kMaxRawSide = 8192;

struct SRawImageInfo {
    int kind = 0;  // 2 paletted, 6 true colour with alpha
    int width = 0, height = 0;
};

// A loaded image as the host's bitmap storage holds it: kind 2 keeps the
// indices and the palette, kind 6 16-bit red, green, blue and alpha.
struct SRawImage {
    SRawImageInfo info;
    std::vector<uint8_t> indices;
    std::array<std::array<uint16_t, 3>, 256> palette{};
    std::vector<std::array<uint16_t, 4>> pixels;

    // A pixel read as 64 bits; kind 2 gives its palette colour and alpha 65535.
    std::array<uint16_t, 4> pixel64(int x, int y) const;
};

// D/N.ext beside D/N.raw ("act" for the palette, "opa" for the opacity), in
// whatever letter case the disk has it; as named when there is none.
std::string RawCompanionPath(const std::string& rawPath, const char* extension);

class RawActReader : public CPluginObject {
public:
    // Where the messages go (the host's message box).
    explicit RawActReader(std::function<void(const std::string&)> message = {}) : message_(std::move(message)) {}

    // 0 on success, 1 on failure.
    int GetRawImageInfo(const std::string& rawPath, SRawImageInfo& info);
    // Nothing on failure; status 0 on success, else 1.
    std::unique_ptr<SRawImage> LoadRawImage(const std::string& rawPath, int& status);

private:
    struct SFiles {
        std::string act, opa;
        bool palette = false, opacity = false;
        int side = 0;
    };
    bool inspect(const std::string& rawPath, SFiles& files, SRawImageInfo& info);
    void message(const std::string& text) const
    {
        if (message_) message_(text);
    }

    std::function<void(const std::string&)> message_;
};

}  // namespace modeller
