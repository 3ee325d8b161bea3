#pragma once
// CPartTexture: a texture carried inside a model editor's file: the art
// file's pixel bytes and its palette (the .act file of the same base name),
// so that the file can be opened where the art folder lacks them.
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CPartTexture : public CStreamableObject {
public:
    // A texture's pixel bytes at most; larger art files are refused.
    static constexpr int32_t kMaxBytes = 65536;
    static constexpr int kPaletteBytes = 768;

    CPartTexture();

    // Keeps at most 14 characters; the size becomes the art file's (-1 when
    // missing). An art file over kMaxBytes is refused.
    void SetName(const char* name);
    int ReadTag(STag tag, CStream& stream) override;
    // The name, the size, the art file's bytes and its palette, both read
    // from the art folder now.
    void WriteTags(CStream& stream) override;
    // Writes the pixel bytes to art\<name> and the palette beside it as
    // .act. The name must be a bare file name. An identical file is left
    // alone; a different one is replaced only when allowed. 1 when both
    // files hold this texture afterwards, 0 when a different file was kept.
    int Extract(bool replaceDifferent);
    // Whether Extract accepts the name, so that a reader can check every
    // texture of a file before it writes any of them.
    bool HasExtractableName() const;

    const char* GetName() const { return mName; }
    int32_t GetSize() const { return mSize; }
    const std::vector<uint8_t>& GetPixels() const { return mPixels; }
    const std::vector<uint8_t>& GetPalette() const { return mPalette; }

private:
    char mName[16] = {};
    int32_t mSize = 0;
    std::vector<uint8_t> mPixels;
    std::vector<uint8_t> mPalette;
};
