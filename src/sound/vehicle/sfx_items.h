#pragma once
// What the vehicle sound classes share: the items of sound data files (name
// pairs and single names) and the voice modes they open.
#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "sound/vehicle/vehicle_sfx.h"

namespace vehicle_sound {

// The stream kind of sound data files; other streams hold no sound items.
inline constexpr uint32_t kSoundDataStream = 'sveh';

// Voice modes of the engine's sound manager.
inline constexpr int32_t kOneShotMode = 2;
inline constexpr int32_t kCockpitMode = 3;
inline constexpr int32_t kLoopMode = 4;

// Unpositioned: the voice plays at the listener.
inline constexpr int32_t kUnplacedFlags = 0x1F;

inline void readPair(CStream& stream, CVehicleSfx::SNamePair& pair)
{
    stream.ReadString(pair.name[0]);
    stream.ReadString(pair.name[1]);
}

// Element 1 takes element 0 when the file gave no exterior name.
inline void completePair(CVehicleSfx::SNamePair& pair)
{
    if (pair.name[1].getLength() == 0) pair.name[1] = pair.name[0];
}

// A pair is written when its interior name is set; both names as they are,
// so that a pair left uncompleted reads back the same.
inline void writePair(CStream& stream, uint32_t tag, const char* comment, const CVehicleSfx::SNamePair& pair)
{
    if (pair.name[0].getLength() == 0) return;
    stream.WriteTag(tag, comment);
    stream.WriteString(pair.name[0]);
    stream.WriteString(pair.name[1]);
}

// A counted list of name pairs as read: the pairs kept (at most the
// capacity), and whether the stream ended before the count did.
struct SPairList {
    int32_t kept = 0;
    bool ended = false;
};

// Reports, once for the stream's file, a list whose count runs past the end
// of the stream after `read` whole pairs.
void reportPairListEnded(CStream& stream, uint32_t tag, int32_t count, int32_t read);

// A counted list of name pairs: every pair is read so that the stream stays
// in step, and the first ones up to the capacity are kept, each handed to
// keep(index, interior name, exterior name). The count is only the file's
// word: once the stream has ended every read answers at once, and a count
// near 2^31 would hold the load for hours. The list stops at the first name
// the stream no longer holds; the whole pairs before it are kept.
template <class Keep>
SPairList readPairList(CStream& stream, uint32_t tag, int32_t capacity, Keep&& keep)
{
    int32_t count = 0;
    stream.ReadInt(count);
    SPairList list;
    for (int32_t i = 0; i < count; ++i) {
        VRKStr inside;
        VRKStr outside;
        if (!stream.ReadString(inside) || !stream.ReadString(outside)) {
            reportPairListEnded(stream, tag, count, i);
            list.ended = true;
            break;
        }
        if (i < capacity) {
            keep(i, inside, outside);
            list.kept = i + 1;
        }
    }
    return list;
}

// What ReadTag answers for a list: a stream that ended inside it holds no
// more items, so the object ends there and keeps what it read (its EndRead
// completes the pairs) rather than failing on the end line it cannot find.
inline int pairListAnswer(const SPairList& list) { return list.ended ? kTagEndOfObject : kTagHandled; }

inline void writeName(CStream& stream, uint32_t tag, const char* comment, const VRKStr& name)
{
    if (name.getLength() == 0) return;
    stream.WriteTag(tag, comment);
    stream.WriteString(name);
}

} // namespace vehicle_sound
