#pragma once
// CBSPNode: one node of a BSP model's tree: a plane, the MRGL records that
// lie in it, and the subtrees in front of and behind it. Every walk over a
// tree uses a stack of its own, so a tree as deep as its polygon list (one
// chain, as a convex model gives) is no danger.
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CBSPNode : public CStreamableObject {
public:
    CBSPNode() = default;
    // Deletes the whole subtree.
    ~CBSPNode() override;
    CBSPNode(const CBSPNode&) = delete;
    CBSPNode& operator=(const CBSPNode&) = delete;

    // Reads this node and its whole subtree.
    int ReadObject(CStream& stream, bool callHooks) override;
    int ReadTag(STag tag, CStream& stream) override;

    // A deep copy of the subtree.
    CBSPNode* Copy() const;
    // True when the point (feet) lies in front: a x + b y + c z >= d.
    bool InFront(float x, float y, float z) const { return a * x + b * y + c * z >= d; }

    CBSPNode* front = nullptr;
    CBSPNode* back = nullptr;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    // Texture and polygon records ending in the end record (kind 0).
    std::vector<int32_t> records{0};

private:
    // A child announced by 'frnt' or 'back' (already owned as front or back)
    // whose object the reading walk takes up next.
    CBSPNode* mPendingChild = nullptr;
};
