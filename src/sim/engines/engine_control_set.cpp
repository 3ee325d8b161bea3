/*
 * Keeps one lever's axis, side and engine numbers, and moves them between tagged streams and
 * memory. In a stream the axis and the side are names: ReadTag turns them into indices, and
 * WriteTags turns them back and leaves out one that has no name. The numbers sit packed at the
 * front of engines with engineCount as their length, which AddEngine and RemoveEngine maintain.
 * The lever's value is copied by CopyFrom but not streamed.
 */
#include "sim/engines/engine_control_set.h"

#include <cstring>

#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "shell/controls/analog_axis.h"
#include "sim/engines/engine_check.h"

namespace {

// The order must match ESide, since a name's position is the side's value: "LEFT" is found at 1,
// which is kSideLeft.
constexpr const char* const kSideNames[] = {"NONE", "LEFT", "RIGHT", "CENTER"};
constexpr int32_t kSideCount = 4;

} // namespace

int32_t CEngineControlSet::FindSideIndex(const char* name)
{
    for (int32_t i = 0; i < kSideCount; ++i) {
        if (name && std::strcmp(name, kSideNames[i]) == 0) return i;
    }
    return -1;
}

const char* CEngineControlSet::SideName(int32_t which)
{
    return which >= 0 && which < kSideCount ? kSideNames[which] : nullptr;
}

bool CEngineControlSet::AddEngine(int32_t number)
{
    if (engineCount >= MaxEngine) return false;
    engines[engineCount++] = number;
    return true;
}

void CEngineControlSet::RemoveEngine(int32_t number)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < engineCount; ++i) {
        // Packs in place, which works because kept never passes i: taking 1 out of {1, 2, 1, 3}
        // leaves {2, 3, 0, 0} and a count of 2.
        if (engines[i] != number) engines[kept++] = engines[i];
    }
    for (int32_t i = kept; i < engineCount; ++i) engines[i] = 0;
    engineCount = kept;
}

int CEngineControlSet::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'axis': {
        VRKStr name;
        stream.ReadString(name);
        axisNdx = analogAxisIndex(name.getText());
        return kTagHandled;
    }
    case 'type': {
        VRKStr name;
        stream.ReadString(name);
        // An unknown name leaves side at -1, for which SideName gives null, so WriteTags then
        // writes no 'type'.
        side = FindSideIndex(name.getText());
        return kTagHandled;
    }
    case '_set': {
        int32_t count = 0;
        stream.ReadInt(count);
        engineCount = 0;
        engineCheck(count <= MaxEngine - 1, "engineCount < MaxEngine", "core/SIMENGN");
        for (int32_t i = 0; i < count; ++i) {
            // A count beyond what the stream holds ends with the stream.
            const int32_t before = stream.GetPosition();
            int32_t number = 0;
            stream.ReadInt(number);
            if (stream.GetPosition() == before) break;
            // Numbers beyond the tenth are still read, which moves the stream past them, but
            // AddEngine stores none of them.
            AddEngine(number);
        }
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CEngineControlSet::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag() != 'sveh') return;
    if (axisNdx >= 0 && analogAxisName(axisNdx)) {
        stream.WriteTag('axis', "-- Axis Name --");
        stream.WriteString(VRKStr(analogAxisName(axisNdx)));
    }
    if (side != kSideNone && SideName(side)) {
        stream.WriteTag('type', "-- Channel Name --");
        stream.WriteString(VRKStr(SideName(side)));
    }
    if (engineCount >= 1) {
        stream.WriteTag('_set', "-- Engine Numbers --");
        stream.WriteInt(engineCount);
        for (int32_t i = 0; i < engineCount; ++i) stream.WriteInt(engines[i]);
    }
}

void CEngineControlSet::CopyFrom(const CEngineControlSet& other)
{
    if (&other == this) return;
    axisNdx = other.axisNdx;
    side = other.side;
    std::memcpy(engines, other.engines, sizeof engines);
    engineCount = other.engineCount;
    value = other.value;
}
