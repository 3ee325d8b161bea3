/*
 * Puts the renderer's global state in place for a benchmark and takes the frame and the texture
 * cache down again afterwards. The pixels and depths belong to the object, while the global frame
 * buffer only points into them, so the object has to outlive all drawing and only one may exist at
 * a time. Its scratch folder is the current folder for as long as it lives, which lets models
 * written through it be found by relative path. A caller writes its models after construction,
 * then loads and draws them, clearing the depths between frames as needed.
 */
#pragma once
// The frame the model benchmarks draw into: 640 x 480 at 32 bits with a
// depth buffer, a grey palette and its tables, in a scratch folder with art
// and models, and a solid texture "b.raw".
#include <cstdint>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "render/video/processor.h"
#include "render/video/windows_frame_buffer.h"
#include "support/temp_folder.h"

class CModelBenchFrame {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    CModelBenchFrame() : mCurrent(mFolder.path())
    {
        mFolder.write("art/b.raw", std::string(64 * 64, '\1'));
        std::string palette(768, '\0');
        // Bytes 3 to 5 are the colour of entry 1, the index that fills the texture, so every texel
        // is grey 180.
        palette[3] = palette[4] = palette[5] = static_cast<char>(180);
        mFolder.write("art/b.act", palette);
        mapFrameBuffer(mPixels.data(), kWidth, kHeight, 32, 0);
        // Each row pointer steps 640 depths further: row 2 starts at element 1280.
        for (int y = 0; y < kHeight; ++y) gFrameBuffer.zRows[y] = mDepth.data() + static_cast<size_t>(y) * kWidth;
        gFrameBuffer.windowWidth = kWidth;
        gFrameBuffer.windowHeight = kHeight;
        gFrameBuffer.projHalfWidth = (kWidth / 2 - 1) << 16;
        // In 16.16 fixed point this is -239. It is multiplied, not shifted, because shifting a
        // negative value left was undefined before C++20.
        gFrameBuffer.projHalfHeight = (1 - kHeight / 2) * 65536;
        gFrameBuffer.projCenterX = (kWidth / 2) << 16;
        gFrameBuffer.projCenterY = (kHeight / 2) << 16;
        setChannelMasks(0xFF0000, 0x00FF00, 0x0000FF);
        for (int i = 0; i < 256; ++i)
            gPalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        buildPixelColorTables();
        buildLightTable(0);
        buildFogTable(226);
        buildBlendTables();
        fillReciprocalTable();
        buildSinCosTables();
        gUseMMX = 1;
        gPathSwitch = 1;
        gZoom = 65536;
        gNumTextureSlots = 16;
        createTextureCache();
        selectSpanRoutine();
    }
    // Unmapped again, so that the next benchmark can map its own frame.
    ~CModelBenchFrame()
    {
        destroyTextureCache();
        unmapFrameBuffer();
        // The depth vector is freed right after this body, so row pointers left in the global
        // would dangle.
        for (int y = 0; y < kHeight; ++y) gFrameBuffer.zRows[y] = nullptr;
    }
    // A copy would leave the global pointers in the first object's buffers, and destroying either
    // one would unmap the frame for both.
    CModelBenchFrame(const CModelBenchFrame&) = delete;
    CModelBenchFrame& operator=(const CModelBenchFrame&) = delete;

    void writeModel(const char* name, const std::vector<int32_t>& words)
    {
        mFolder.write(std::string("models/") + name,
            std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
    }
    void writeBytes(const char* name, const std::string& bytes) { mFolder.write(std::string("models/") + name, bytes); }
    void clearDepth() { std::fill(mDepth.begin(), mDepth.end(), 0u); }

private:
    // Declared before mCurrent, which is initialised from its path.
    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent;
    std::vector<uint32_t> mPixels = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint32_t> mDepth = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
};
