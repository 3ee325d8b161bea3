#pragma once
// The frame the drawing benchmarks draw into: 640 x 480 at 32 bits with a
// depth buffer, a grey palette with its light, fog and blend tables and a
// texture cache, in a scratch folder that is the current one (art\ and
// models\ below it). Everything is undone when the frame goes, because a
// benchmark function runs several times in one program.
#include <algorithm>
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

class CBenchFrame {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    CBenchFrame() : mCurrent(mFolder.path())
    {
        mapFrameBuffer(mPixels.data(), kWidth, kHeight, 32, 0);
        for (int y = 0; y < kHeight; ++y) gFrameBuffer.zRows[y] = mDepth.data() + static_cast<size_t>(y) * kWidth;
        gFrameBuffer.windowWidth = kWidth;
        gFrameBuffer.windowHeight = kHeight;
        gFrameBuffer.projHalfWidth = (kWidth / 2 - 1) << 16;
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
    ~CBenchFrame()
    {
        destroyTextureCache();
        gActiveTexture = SActiveTexture {};
        unmapFrameBuffer();
        for (auto& row : gFrameBuffer.zRows) row = nullptr;
    }
    CBenchFrame(const CBenchFrame&) = delete;
    CBenchFrame& operator=(const CBenchFrame&) = delete;

    // A 64 x 64 texture of one colour in art\<name>, with its palette.
    void writeSolidTexture(const std::string& name, uint8_t r, uint8_t g, uint8_t b)
    {
        mFolder.write("art/" + name, std::string(64 * 64, '\1'));
        std::string palette(768, '\0');
        palette[3] = static_cast<char>(r);
        palette[4] = static_cast<char>(g);
        palette[5] = static_cast<char>(b);
        mFolder.write("art/" + name.substr(0, name.find('.')) + ".act", palette);
    }
    void writeModel(const char* name, const std::vector<int32_t>& words)
    {
        writeBytes(name, std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
    }
    void writeBytes(const char* name, const std::string& bytes) { mFolder.write(std::string("models/") + name, bytes); }
    void clearDepth() { std::fill(mDepth.begin(), mDepth.end(), 0u); }

private:
    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent;
    std::vector<uint32_t> mPixels = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint32_t> mDepth = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
};
