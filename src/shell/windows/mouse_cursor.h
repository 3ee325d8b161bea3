#pragma once
// A mouse cursor: a packed picture with its hot spot that the engine draws
// into the frame buffer in full screen (mode 1), or that becomes the system
// cursor over the window (mode 2). Cursors are data files "data\<name>.csr",
// tagged streams of one object with these items:
//   "csid" the cursor's four-character id
//   "size" width, height (replaced by the picture's size)
//   "hots" the hot spot: the picture's pixel under the pointer
//   "imag" the picture, a PBM in the art folder (written only when set)
//   "curs" the program's own cursor for the window (read, never written)
// The picture's outline is antialiased by the edges of its ".aai" file.
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "render/pipeline/edge_list.h"
#include "render/images/packed_bitmap.h"

#include <cstdint>
#include <memory>

class StringList;

class CMouseCursor : public CStreamableObject {
public:
    static constexpr int32_t kModeEngine = 1;
    static constexpr int32_t kModeSystem = 2;

    // A cursor with no picture.
    CMouseCursor() = default;
    // Reads "data\<fileName>" when it exists; a missing file leaves a cursor
    // without a picture. Errors in a present file are the tagged stream's and
    // the picture loader's.
    explicit CMouseCursor(const char* fileName);
    ~CMouseCursor() override = default;
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    // Loads the picture, its edges and the system cursor named by the items.
    int EndRead() override;
    void BeginRead() override {}
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Draws the picture with its hot spot at (x, y), clipped to the clip
    // window, index 0 transparent, then its edges; only in mode 1.
    virtual void Draw(int32_t x, int32_t y);
    // Two hooks of the cursor manager; no cursor uses them.
    virtual void CursorHook1(int32_t /*argument*/) {}
    virtual void CursorHook2(int32_t /*argument*/) {}
    // "data\<name>", and "art\<image>" with its palette "art\<image>.ACT".
    virtual void AddArtFiles(StringList& files);
    virtual void CursorHook3() {}
    // Mode 2 shows the cursor over the window at once: its picture when it
    // names a program cursor, else the arrow.
    virtual void SetMode(int32_t mode);
    virtual void OnBeforeDraw(int32_t /*x*/, int32_t /*y*/) {}

    // Takes a picture; the cursor's size becomes the picture's.
    void SetImage(std::unique_ptr<CPackedBitmap> image);
    CPackedBitmap* image() const { return mImage.get(); }
    const SEdgeList* edges() const { return mEdges.get(); }
    int32_t edgeCount() const { return mEdges ? mEdges->count() : 0; }

    VRKStr name;
    VRKStr imageName;
    VRKStr resourceName;
    STag id;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    int32_t mode = kModeEngine;

private:
    std::unique_ptr<CPackedBitmap> mImage;
    std::unique_ptr<SEdgeList> mEdges;
};
