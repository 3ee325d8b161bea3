#pragma once
// CNeedle: the pre-rotated frames of one needle picture, shared by every
// needle gauge that names its identifier. Frame k of the set shows the
// needle turned by k × (maximum angle / frame count) degrees; the frames
// cover 0 up to the maximum angle evenly and the minimum angle only hides
// the needle below it. The needle manager owns every needle.
//
// Description tags (in the panel file after 'nedl', or in a data file named
// by 'file'): 'base' art name of the set, 'file', 'sizx'/'sizy' frame size,
// 'offx'/'offy' pivot inside a frame, 'mind'/'maxd' angles, 'shar' shared.
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "render/pipeline/edge_list.h"

class CPackedBitmap;
class CPackedBitmapSet;
class StringList;

class CNeedle : public CStreamableObject {
public:
    // Values meaning "not given": the frame size comes from the set, the
    // pivot is the frame's middle.
    static constexpr int32_t kUnset = -1;

    explicit CNeedle(STag id);
    ~CNeedle() override;
    CNeedle(const CNeedle&) = delete;
    CNeedle& operator=(const CNeedle&) = delete;

    // Fetches the set (base name + ".PBG") from the packed-bitmap manager,
    // fills in the frame size and pivot, loads the ".AAI" edge lists. Runs
    // once: a needle whose set is loaded, or without a base name, is left as
    // it is. A needle that could only be drawn wrongly ('maxd' below 1 or
    // not finite; no frame size given over a set whose frames differ) is
    // reported here and never drawn.
    int EndRead() override;
    void BeginRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    STag GetId() const { return mId; }
    // Draws the frame of the angle (degrees) with the pivot at screen (x, y).
    void Draw(int32_t x, int32_t y, double angle);
    void CollectArtFiles(StringList& files) const;
    void CollectSecondaryFiles(StringList&) const {}
    void CollectSharedFiles(StringList& files) const;
    // True when the needle has art it can draw: a base name, and nothing
    // found at EndRead that keeps it from being drawn.
    bool HasArt() const;
    int32_t GetFrameCount() const;
    void SetBrightness(float brightness);

    // The frame Draw would use for an angle, or -1 for none.
    int32_t FrameForAngle(double angle) const;

    int32_t GetFrameWidth() const { return mFrameWidth; }
    int32_t GetFrameHeight() const { return mFrameHeight; }
    int32_t GetPivotX() const { return mPivotX; }
    int32_t GetPivotY() const { return mPivotY; }
    double GetMinimumAngle() const { return mMinimumAngle; }
    double GetMaximumAngle() const { return mMaximumAngle; }
    const VRKStr& GetBaseName() const { return mBaseName; }
    const VRKStr& GetFileName() const { return mFileName; }
    bool IsShared() const { return mShared != 0; }
    CPackedBitmapSet* GetBitmapSet() const { return mBitmapSet; }
    // The loaded edge lists, one per frame (empty without a matching ".AAI").
    const std::vector<SEdgeList>& GetEdgeLists() const { return mEdgeLists; }

private:
    // A name from a description that may be opened: an unsafe one is
    // reported and read as empty.
    VRKStr SafeName(const VRKStr& name, const char* tag) const;
    void ReadFile(CStream& stream);

    STag mId;
    int32_t mFrameWidth = kUnset;
    int32_t mFrameHeight = kUnset;
    int32_t mPivotX = kUnset;
    int32_t mPivotY = kUnset;
    double mFrameCount = 0.0;
    double mMinimumAngle = 0.0;
    double mMaximumAngle = 360.0;
    VRKStr mBaseName;
    VRKStr mFileName;
    CPackedBitmapSet* mBitmapSet = nullptr;  // owned by the packed-bitmap manager
    std::vector<SEdgeList> mEdgeLists;
    int32_t mShared = 0;
    // Set while a description is read from the file 'file' names: a 'file'
    // inside it is passed over, so a file naming itself ends.
    bool mReadingFile = false;
    // Set at EndRead when the needle can never be drawn right.
    bool mUnusable = false;
};

// Draws a bitmap's antialiasing edges at (x, y); at 16 and 32 bits a pixel
// the blends take the given 768-byte palette (the picture's own) in place of
// the engine's for the length of the call.
void drawEdgeListInPalette(const CPackedBitmap& bitmap, const uint8_t palette[768], int32_t x, int32_t y,
    const SEdgeList& edges);
