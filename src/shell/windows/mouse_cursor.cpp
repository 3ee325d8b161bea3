/*
 * Reads a cursor's description from a tagged stream and shows its picture in one of two ways. The
 * items are collected first, then EndRead loads the picture they name and, where one exists, its
 * edge list. From then on the mode decides the path: Draw paints into the frame buffer in engine
 * mode, while SetMode converts the picture to 32-bit pixels for the platform in system mode. That
 * conversion is made inside SetMode, so a picture set afterwards reaches the system cursor at the
 * next SetMode call.
 */
#include "shell/windows/mouse_cursor.h"

#include "foundation/archives/keg_file_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/mouse_device.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCursorStreamTag = 'none';
// Farther from the origin than any screen and any picture reach.
constexpr int64_t kFarAway = int64_t{1} << 30;

// The picture's name with the text from its last '.' on replaced by the
// extension (added to a name without one).
std::string withExtension(const char* name, const char* extension)
{
    // "hand.pbm" with ".aai" gives "hand.aai", and "hand" gives the same; "a.b.pbm" loses just its
    // last part and gives "a.b.aai".
    std::string text(name);
    const size_t dot = text.find_last_of('.');
    if (dot != std::string::npos) text.resize(dot);
    return text + extension;
}

}  // namespace

CMouseCursor::CMouseCursor(const char* fileName)
{
    name = fileName ? fileName : "";
    CKegFileStream stream("data", name.getText(), "rt", STag(kCursorStreamTag), true, kTextStream);
    if (stream.IsOpen()) ReadObject(stream, true);
}

int CMouseCursor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'csid':
        stream.ReadTagValue(id);
        return kTagHandled;
    case 'size':
        stream.ReadInt(width);
        stream.ReadInt(height);
        return kTagHandled;
    case 'hots':
        stream.ReadInt(hotX);
        stream.ReadInt(hotY);
        return kTagHandled;
    case 'imag':
        stream.ReadString(imageName);
        return kTagHandled;
    case 'curs':
        // SetMode tests this name only for being empty or not; the text itself is not handed to
        // the platform.
        stream.ReadString(resourceName);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CMouseCursor::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag(STag('csid'), "---- cursor id ----");
    stream.WriteTagValue(id);
    stream.WriteTag(STag('size'), "---- cursor size ----");
    stream.WriteInt(width);
    stream.WriteInt(height);
    stream.WriteTag(STag('hots'), "---- cursor hotspot ----");
    stream.WriteInt(hotX);
    stream.WriteInt(hotY);
    if (imageName.getLength() > 0) {
        stream.WriteTag(STag('imag'), "---- cursor image ----");
        stream.WriteString(imageName);
    }
    // The program cursor is the program's own choice, never the file's.
}

int CMouseCursor::EndRead()
{
    // The picture is loaded here and not in ReadTag, so the order of the items in the file does
    // not matter.
    if (imageName.getLength() > 0) {
        auto picture = std::make_unique<CPackedBitmap>();
        picture->loadPBM(imageName.getText(), true);
        SetImage(std::move(picture));

        const std::string edgeName = withExtension(imageName.getText(), ".aai");
        // The edge file is optional. It is opened here just to learn whether it exists, since
        // loadEdgeList takes the name and not the open file. Without it mEdges stays null and Draw
        // stops after the plain picture.
        if (FILE* file = openDataFile("art", edgeName.c_str(), "rb")) {
            closeDataFile(file);
            auto edges = std::make_unique<SEdgeList>();
            loadEdgeList(edgeName.c_str(), *edges);
            mEdges = std::move(edges);
        }
    }
    // The program cursor is made from the picture when the window shows it
    // (SetMode), so nothing more is loaded for it here.
    return 1;
}

void CMouseCursor::SetImage(std::unique_ptr<CPackedBitmap> image)
{
    // A null or empty picture is taken as well, but the size then keeps its former values.
    mImage = std::move(image);
    if (mImage && !mImage->isEmpty()) {
        width = mImage->width();
        height = mImage->height();
    }
}

void CMouseCursor::Draw(int32_t x, int32_t y)
{
    if (mode != kModeEngine) return;
    // The hook runs before the picture is tested, so an override that sets a picture here has it
    // drawn in the same call.
    OnBeforeDraw(x, y);
    if (!mImage || mImage->isEmpty()) return;
    // A hot spot from the file may lie anywhere; a corner that far away puts
    // the picture off every screen.
    const int64_t corner[2] = {static_cast<int64_t>(x) - hotX, static_cast<int64_t>(y) - hotY};
    // The corner is worked out in 64 bits because a hot spot near the 32-bit limits could
    // overflow. With x 100 and hotX 2000000000 it is -1999999900, beyond -1073741824, so nothing
    // is drawn; a corner that passes fits the casts below.
    for (int64_t value : corner)
        if (value < -kFarAway || value > kFarAway) return;
    const auto left = static_cast<int32_t>(corner[0]);
    const auto top = static_cast<int32_t>(corner[1]);
    mImage->drawInRect(left, top, gFrameBuffer.xMin, gFrameBuffer.yMin, gFrameBuffer.xMax, gFrameBuffer.yMax);
    if (!mEdges || mEdges->count() == 0) return;
    if (gFrameBuffer.bitsPerPixel != 16) {
        drawEdgeList(*mImage, left, top, mEdges->edges.data(), mEdges->count());
        return;
    }
    // At 16 bits the blends take the picture's own colours.
    PaletteEntry saved[256];
    // gPalette is shared with all other drawing. It must be put back after the edges, so no return
    // may come between this copy and the last one.
    std::memcpy(saved, gPalette, sizeof saved);
    uint8_t own[768] = {};
    mImage->getPalette(own);
    std::memcpy(gPalette, own, sizeof own);
    drawEdgeList(*mImage, left, top, mEdges->edges.data(), mEdges->count());
    std::memcpy(gPalette, saved, sizeof saved);
}

void CMouseCursor::AddArtFiles(StringList& files)
{
    if (name.getLength() > 0) files.add(new VRKStr((std::string("data\\") + name.getText()).c_str()));
    if (imageName.getLength() == 0) return;
    files.add(new VRKStr((std::string("art\\") + imageName.getText()).c_str()));
    files.add(new VRKStr((std::string("art\\") + withExtension(imageName.getText(), ".ACT")).c_str()));
}

void CMouseCursor::SetMode(int32_t newMode)
{
    // Stored before any return, so Draw falls silent in system mode even when the arrow is shown
    // instead. Leaving system mode does not touch the platform's cursor.
    mode = newMode;
    if (mode != kModeSystem) return;
    if (resourceName.getLength() == 0 || !mImage || mImage->isEmpty()) {
        platform::showArrowCursor();
        return;
    }
    // The picture as a colour cursor: index 0 is transparent.
    int32_t w = mImage->width();
    int32_t h = mImage->height();
    uint8_t palette[768] = {};
    mImage->getPalette(palette);
    // Zero is a fully transparent pixel, so the pixels skipped below need no further work.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            int index = mImage->pixelAt(col, row);
            if (index <= 0) continue;
            const uint8_t* rgb = palette + index * 3;
            // Opaque alpha, then red, green and blue from the top byte down: the colour 255, 128,
            // 0 becomes 0xFFFF8000.
            pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    platform::showColorCursor(pixels.data(), w, h, hotX, hotY);
}
