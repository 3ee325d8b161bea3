#pragma once
// CEngineControlSet: one cockpit lever (a joystick axis) mapped to engines by
// number, with the side of the aircraft it stands for.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

class CEngineControlSet : public CStreamableObject {
public:
    static constexpr int32_t kInvalidAxisIndex = -1;
    static constexpr int MaxEngine = 10;
    enum ESide : int32_t { kSideNone = 0, kSideLeft = 1, kSideRight = 2, kSideCenter = 3 };

    int ReadTag(STag tag, CStream& stream) override;
    // Only into vehicle streams ('sveh').
    void WriteTags(CStream& stream) override;
    virtual void CopyFrom(const CEngineControlSet& other);
    // The side of a name ("NONE", "LEFT", "RIGHT", "CENTER"), -1 for none.
    virtual int32_t FindSideIndex(const char* name);
    // Null for a side outside the table.
    virtual const char* SideName(int32_t side);

    // Appends an engine number; false (nothing stored) when the set is full.
    bool AddEngine(int32_t number);
    // Every occurrence taken out, the later numbers moving down.
    void RemoveEngine(int32_t number);

    int32_t axisNdx = kInvalidAxisIndex;
    int32_t side = kSideNone;
    int32_t engines[MaxEngine] = {};
    int32_t engineCount = 0;
    float value = 0.0f;
};
