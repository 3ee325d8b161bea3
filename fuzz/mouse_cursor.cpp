// Feeds arbitrary bytes to the mouse cursor reader as a ".csr" tagged stream
// (byte 0 picks the text or the binary form). The art folder the stream may
// name ("\tmp\zav-fuzz-cursor\c.pbm") holds a small picture with its palette
// and edges. A damaged file must be refused with the engine's exception; a
// cursor that is read must draw inside the frame wherever the pointer is, at
// 8 and 16 bits, show itself over the window, and write back to what it read
// (without the program cursor).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/edge_list.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/windows/mouse_cursor.h"
#include "support/fuzz_stream_input.h"

namespace {

constexpr int kCursorFrameSide = 32;
constexpr size_t kCursorGuard = 256;

// The picture the seeds name: 5 x 4 with a transparent corner, its palette
// and one edge list.
void writeArt()
{
    static bool written = false;
    if (written) return;
    written = true;
    ::mkdir("/tmp/zav-fuzz-cursor", 0700);
    std::vector<uint8_t> pixels(20, 7);
    pixels[0] = 0;
    pixels[19] = 0;
    CPackedBitmap picture;
    picture.load(pixels.data(), 5, 4, 0, 0);
    if (FILE* file = std::fopen("/tmp/zav-fuzz-cursor/c.pbm", "wb")) {
        picture.write(file);
        std::fclose(file);
    }
    if (FILE* file = std::fopen("/tmp/zav-fuzz-cursor/c.act", "wb")) {
        for (int i = 0; i < 768; ++i) std::fputc(i * 7 & 0xFF, file);
        std::fclose(file);
    }
    SEdgeList list;
    list.edges.push_back(SAAEdge{0, 1, 4, 3, 0});
    list.edges.push_back(SAAEdge{1, 0, 1, 3, 1});
    if (FILE* file = std::fopen("/tmp/zav-fuzz-cursor/c.aai", "wb")) {
        writeEdgeLists(file, &list, 1);
        std::fclose(file);
    }
}

void drawCursorEverywhere(CMouseCursor& cursor)
{
    for (int bits : {8, 16}) {
        std::vector<uint8_t> memory(kCursorFrameSide * kCursorFrameSide * 4 + kCursorGuard, 0xCD);
        mapFrameBuffer(memory.data(), kCursorFrameSide, kCursorFrameSide, bits, 0);
        if (bits == 16) setChannelMasks(0xF800, 0x7E0, 0x1F);
        buildPixelColorTables();
        setViewport(0, 0, kCursorFrameSide - 1, kCursorFrameSide - 1);
        cursor.mode = CMouseCursor::kModeEngine;
        for (int32_t y : {-40, -3, 0, 15, 31, 40})
            for (int32_t x : {-40, -3, 0, 15, 31, 40}) cursor.Draw(x, y);
        for (size_t i = kCursorFrameSide * kCursorFrameSide * static_cast<size_t>(bits / 8); i < memory.size(); ++i)
            if (memory[i] != 0xCD) std::abort();
        unmapFrameBuffer();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeArt();
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CMemoryStream stream(input.bytes.get(), input.size, 'none', true, input.mode);
    CMouseCursor cursor;
    try {
        cursor.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
        return 0;
    }
    drawCursorEverywhere(cursor);
    cursor.SetMode(CMouseCursor::kModeSystem);

    CMemoryStream written(65536, 'none', true, input.mode);
    cursor.WriteObject(written);
    written.Rewind();
    CMouseCursor back;
    try {
        back.ReadObject(written, false);
    } catch (const VRK_BasicException&) {
        std::abort();
    }
    // A text tag line may hold characters a tag value cannot carry back, so
    // the id is compared in the binary form only.
    if (input.mode != kTextStream && !(back.id == cursor.id)) std::abort();
    if (back.hotX != cursor.hotX || back.hotY != cursor.hotY || back.width != cursor.width ||
        back.height != cursor.height || back.imageName != cursor.imageName || back.resourceName.getLength() != 0)
        std::abort();
    return 0;
}
