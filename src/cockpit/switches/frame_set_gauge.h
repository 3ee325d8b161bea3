#pragma once
// CFrameSetGauge: what the switches, buttons and knobs have in common, a
// gauge drawn as one frame of a packed-bitmap set of its own ('bmap'), whose
// frame stands for the value of an aircraft subsystem. It also holds the
// small readers these gauges share: counted lists clamped to what the gauge
// holds, steps that must be finite numbers, and a message's value as an
// integer.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cockpit/gauges/gauge.h"
#include "render/images/packed_bitmap_set.h"

class CMouseCursor;

class CFrameSetGauge : public CGauge {
public:
    CFrameSetGauge() = default;
    ~CFrameSetGauge() override;

    // The gauge's own, then the set when it is named.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    // The set takes the gauge's brightness (the light's level when lit).
    void SetBrightness(float brightness) override;

    const VRKStr& GetBitmapName() const { return mBitmapName; }
    CPackedBitmapSet& GetFrames() { return mFrames; }
    int32_t GetFrameCount() const { return mFrames.numBitmaps(); }
    bool HasReceiver() const { return mRequest.GetReceiver() != nullptr; }

protected:
    // Draws frame index at the gauge's place (plus the draw offset), cut to
    // the gauge's width and height, or whole; an index outside the set draws
    // nothing.
    void DrawFrame(int32_t index, bool whole = false);
    // A 'stat' or 'sstr' count: at most limit; below 1 nothing is read. The
    // items past the limit are left to the stream, which skips them.
    static int32_t ReadListCount(CStream& stream, int32_t limit);
    // The count, then readItem(i) for each item it keeps; the count kept.
    template <class ReadItem> static int32_t ReadList(CStream& stream, int32_t limit, ReadItem readItem)
    {
        const int32_t count = ReadListCount(stream, limit);
        for (int32_t i = 0; i < count; ++i) readItem(i);
        return count;
    }
    // A step from the panel file; one that is not a finite number is
    // reported and the value stays.
    void ReadFiniteDouble(CStream& stream, double& value, const char* what);
    // A sound name: it is also collected as a file of the panel.
    void ReadSoundName(CStream& stream, VRKStr& name) { ReadSafeName(stream, name, "sound"); }
    // The request's one-argument get and set ('getd'/'setd' to the receiver
    // with the group the request keeps); the set carries an integer.
    void AskReceiver() { mRequest.Send('getd'); }
    void SetReceiverInt(int32_t value);
    // The get and set with the connection as group, system 0.
    void AskByConnection();
    void SetIntByConnection(int32_t value);
    void SetRealByConnection(double value);
    // Plays the named sound for the owner.
    void PlaySound(const VRKStr& name);

    VRKStr mBitmapName;
    CPackedBitmapSet mFrames;
};

// Loads the set of an art name (remapped, every frame); false, with the set
// empty, when the file cannot be read.
bool loadFrameSet(CPackedBitmapSet& set, const VRKStr& name);

// The cursor of a name from a panel file; null for none or one that cannot
// be read.
CMouseCursor* findGaugeCursor(const VRKStr& name);
// Shows the cursor over the gauge; 0 for none.
int showGaugeCursor(CMouseCursor* cursor, CEventHandler* gauge);

// A subsystem's answer as a number to step or show: 0 when not finite.
double finiteOrZero(double value);

// A gauge's sound, when named, among the files of its panel.
void addGaugeSoundFile(const VRKStr& name, StringList& files);

// A message's datum as an integer: an int as it is, a char's code, a real
// truncated toward zero (NaN 0, beyond the range its nearest end); 0 for any
// other type.
int32_t messageInteger(const EventMessage& message);
// The first of the count values equal to value, -1 when none is.
template <class T, class U> int32_t findFirstEqual(const T* values, int32_t count, U value)
{
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] == value) return i;
    }
    return -1;
}
// Whether x lies in [0, limit).
inline bool isIndexIn(int32_t x, int32_t limit) { return x >= 0 && x < limit; }
// A frame index from a subsystem's value: truncated toward zero and held to
// the frames there are (0 for a value that is not a number or no frames).
inline int32_t heldFrameIndex(double value, int32_t frames)
{
    if (frames <= 0 || std::isnan(value)) return 0;
    const double last = static_cast<double>(frames - 1);
    return static_cast<int32_t>(std::clamp(std::trunc(value), 0.0, last));
}
