// BSP tree nodes: reading (without recursion, however deep the tree),
// copying and deleting.
#include "models/bsp/bsp_node.h"

#include <cstring>
#include <memory>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/tagged_stream.h"
#include "models/bsp/bsp_fault.h"
#include "render/mrgl/mrgl.h"

namespace {

// The polygon kinds a node may hold: textured facets of the corner layout
// vertex index, u, v.
bool isNodePolygon(int32_t kind)
{
    switch (kind) {
    case 14: case 17: case 24: case 30: case 34: case 41: case 51: case 52: case 56: case 62:
        return true;
    default:
        return false;
    }
}

constexpr int32_t kBspNodeHeadWords = 6;
constexpr int32_t kBspNodeTextureWords = 6;
constexpr int32_t kMinCorners = 3;
constexpr int32_t kMaxCorners = 16;

// The record list of an 'mrgl' item: records back to back up to the end
// record, each checked before its body is read.
void readRecordList(CStream& stream, std::vector<int32_t>& records)
{
    records.clear();
    for (;;) {
        int32_t kind = 0;
        readBSPWords(stream, &kind, 1, "record list cut off by the end of the file");
        const size_t start = records.size();
        records.push_back(kind);
        if (kind == MRGL_RETURN) return;
        if (kind == MRGL_TEXTURE) {
            records.resize(start + kBspNodeTextureWords);
            readBSPWords(stream, &records[start + 1], kBspNodeTextureWords - 1, "texture record cut off by the end of the file");
            const char* name = reinterpret_cast<const char*>(&records[start + 2]);
            if (std::memchr(name, 0, 16) == nullptr) throw SBSPFault{"texture name without its zero in 16 bytes"};
            continue;
        }
        if (!isNodePolygon(kind)) VRK_RAISE("Polygon expected in MRGL stream", gMsgInternalError);
        records.resize(start + kBspNodeHeadWords);
        readBSPWords(stream, &records[start + 1], kBspNodeHeadWords - 1, "polygon record cut off by the end of the file");
        const int32_t corners = records[start + 1];
        if (corners < kMinCorners || corners > kMaxCorners) throw SBSPFault{"polygon corner count outside 3..16"};
        records.resize(start + kBspNodeHeadWords + 3 * static_cast<size_t>(corners));
        readBSPWords(stream, &records[start + kBspNodeHeadWords], 3 * corners, "polygon record cut off by the end of the file");
    }
}

}  // namespace

void readBSPWords(CStream& stream, int32_t* out, int32_t count, const char* fault)
{
    const int32_t bytes = count * 4;
    int32_t got = bytes;
    stream.ReadBytes(out, got);
    if (got != bytes) throw SBSPFault{fault};
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<int32_t>(loadLE32(reinterpret_cast<const uint8_t*>(out + i)));
}

CBSPNode::~CBSPNode()
{
    // Children are taken apart one at a time so that a long chain is not
    // deleted recursively.
    std::vector<CBSPNode*> pending;
    if (front) pending.push_back(front);
    if (back) pending.push_back(back);
    front = back = nullptr;
    while (!pending.empty()) {
        CBSPNode* node = pending.back();
        pending.pop_back();
        if (node->front) pending.push_back(node->front);
        if (node->back) pending.push_back(node->back);
        node->front = node->back = nullptr;
        delete node;
    }
}

int CBSPNode::ReadObject(CStream& stream, bool callHooks)
{
    // Each node on the stack is reading its items; a 'frnt' or 'back' item
    // puts its new child on top, and a node's end line takes it off.
    std::vector<CBSPNode*> reading{this};
    if (callHooks) BeginRead();
    while (!reading.empty()) {
        CBSPNode* node = reading.back();
        if (stream.ReadNextTag(*node) == kTagEndOfObject) {
            reading.pop_back();
            continue;
        }
        if (node->mPendingChild) {
            reading.push_back(node->mPendingChild);
            node->mPendingChild = nullptr;
        }
    }
    return callHooks ? EndRead() : kTagEndOfObject;
}

int CBSPNode::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'abcd':
        stream.ReadFloat(a);
        stream.ReadFloat(b);
        stream.ReadFloat(c);
        stream.ReadFloat(d);
        return kTagHandled;
    case 'mrgl':
        readRecordList(stream, records);
        return kTagHandled;
    case 'frnt':
    case 'back': {
        CBSPNode*& child = tag == 'frnt' ? front : back;
        delete child;
        child = new CBSPNode;
        mPendingChild = child;
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

CBSPNode* CBSPNode::Copy() const
{
    auto* root = new CBSPNode;
    std::vector<std::pair<const CBSPNode*, CBSPNode*>> pending{{this, root}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        to->a = from->a;
        to->b = from->b;
        to->c = from->c;
        to->d = from->d;
        to->records = from->records;
        if (from->front) {
            to->front = new CBSPNode;
            pending.emplace_back(from->front, to->front);
        }
        if (from->back) {
            to->back = new CBSPNode;
            pending.emplace_back(from->back, to->back);
        }
    }
    return root;
}
