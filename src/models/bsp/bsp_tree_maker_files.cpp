// Files of the BSP tree maker: making one from a part file or a text tree,
// the tagged-stream forms (the text tree 'edit' and the '.bsp' model 'mrgl')
// and the model-source text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/bsp/bsp_check.h"
#include "models/bsp/bsp_tree_maker.h"
#include "models/parts/artic_part.h"
#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "scenery/polygons/whole_file.h"

namespace {

constexpr const char* kBeginObject = "========== BEGIN OBJECT ==========";
constexpr const char* kEndObject = "========== END OBJECT ==========";

// The extension from the first dot of a name ("" without one).
std::string firstDotExtension(const char* fileName)
{
    // The first dot counts, so "a.v2.bsp" yields ".v2.bsp", which matches none of the extensions
    // tested below. A null name gives "" just as a name without a dot does.
    const char* dot = fileName ? std::strchr(fileName, '.') : nullptr;
    return dot ? std::string(dot) : std::string();
}

bool isExtension(const std::string& extension, const char* wanted)
{
    return !extension.empty() && platform::equalIgnoringCase(extension, wanted);
}

// Does not return: callers put it last in a failed condition and carry on as if the write had
// succeeded. A null name is shown as empty text.
[[noreturn]] void cannotSave(const char* fileName)
{
    VRKStr text("Could not save file .\\models\\<<1>>");
    text.substitute(fileName ? fileName : "");
    VRK_RAISE(text.getText(), gMsgFileWriteError);
}

// Writes the object as a whole file of the models folder, or raises.
void saveObject(const char* fileName, CStreamableObject& object, STag streamTag, bool comments, int32_t mode)
{
    // The tests run left to right: the null test guards the name check, and the write is tried
    // only for a name that passed both.
    if (!fileName || !platform::isConfinedName(fileName) ||
        !writeObjectFile(kModelsFolder, fileName, object, streamTag, comments, mode))
        cannotSave(fileName);
}

void putWord(std::string& out, int32_t value)
{
    // Stored low byte first whatever the host's byte order; 256 becomes the bytes 00 01 00 00.
    // Negative values keep their two's complement bits.
    uint8_t bytes[4];
    storeLE32(bytes, static_cast<uint32_t>(value));
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace

// ---------------------------------------------------------------- node

int CBSPTreeMakerNode::ReadObject(CStream& stream, bool callHooks)
{
    // Each node on the stack is reading its items; a 'frnt' or 'back' item
    // puts its new child on top, and a node's end line takes it off.
    std::vector<CBSPTreeMakerNode*> reading{this};
    // Only the node ReadObject was called on gets the hooks. The nodes below it are read in this
    // same loop without BeginRead or EndRead.
    if (callHooks) BeginRead();
    while (!reading.empty()) {
        CBSPTreeMakerNode* node = reading.back();
        if (stream.ReadNextTag(*node) == kTagEndOfObject) {
            reading.pop_back();
            continue;
        }
        if (!node->mPendingChild) continue;
        CBSPTreeMakerNode* child = node->mPendingChild;
        // Cleared before the child is pushed, or the next item of this node would push the same
        // child a second time.
        node->mPendingChild = nullptr;
        // The stack includes the node the read started at. The child is already linked to its
        // parent here, so raising does not lose track of it.
        if (reading.size() >= static_cast<size_t>(kMaxReadDepth))
            VRK_RAISE_F(gMsgInternalError, "BSP tree nested deeper than %d levels", kMaxReadDepth);
        reading.push_back(child);
    }
    return callHooks ? EndRead() : kTagEndOfObject;
}

// A child is only created and left in mPendingChild; ReadObject's loop then reads its items. Deep
// trees therefore use the loop's vector and not the call stack.
int CBSPTreeMakerNode::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'frnt':
    case 'back': {
        CBSPTreeMakerNode*& child = tag == 'frnt' ? front : back;
        // A repeated 'frnt' or 'back' item replaces the subtree read earlier. That subtree has
        // left the reading stack by now, since its parent reads on only after the child's end.
        delete child;
        child = new CBSPTreeMakerNode;
        mPendingChild = child;
        return kTagHandled;
    }
    case 'poly': {
        // The unique_ptr owns the polygon until it is completely read, so an error in the middle
        // of its items frees it. Only then does it go to the list.
        auto polygon = std::make_unique<CPartPolygon>();
        // The flag items are written only when set, so they start clear.
        polygon->depthTested = 0;
        polygon->ReadObject(stream, true);
        polygons.add(polygon.release());
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// Writes this node's items but not its children, which WriteTags handles. A stream tag other than
// 'edit' or 'mrgl' gets nothing from here.
void CBSPTreeMakerNode::WriteOwnTags(CStream& stream)
{
    const STag form = stream.GetStreamTag();
    if (form == 'edit') {
        // The plane is not written: a text tree is drawn in list order.
        for (uint16_t i = 1; i <= polygons.count(); ++i) {
            stream.WriteTag('poly', "--");
            polygons.at(i)->WriteObject(stream);
        }
    } else if (form == 'mrgl') {
        stream.WriteTag('abcd', "--");
        stream.WriteFloat(a);
        stream.WriteFloat(b);
        stream.WriteFloat(c);
        stream.WriteFloat(d);
        stream.WriteTag('mrgl', "--");
        // A texture record only where the name changes; the plane of such a
        // polygon only when normals are written. An empty name gets no
        // record: the model reader cannot select a texture without a name.
        const char* previous = nullptr;
        // With textures A, A, B the first and third polygons take the first branch and the second
        // takes the other. The first polygon has no previous name, so it always takes the first
        // branch.
        for (uint16_t i = 1; i <= polygons.count(); ++i) {
            const CPartPolygon& p = *polygons.at(i);
            if (!previous || std::strncmp(previous, p.texture, kPartNameSize) != 0)
                p.WriteMrgl(stream, p.texture[0] != '\0', gWriteNormals);
            else
                p.WriteMrgl(stream, 0, 1);
            // Points into the polygon's own name field, which stays valid because the list is not
            // changed during the loop.
            previous = p.texture;
        }
        // A zero word follows the last polygon, and is written even when the node has no polygons.
        std::string end;
        putWord(end, 0);
        stream.WriteBytes(end.data(), static_cast<int32_t>(end.size()));
    }
}

void CBSPTreeMakerNode::WriteTags(CStream& stream)
{
    // The base class's items are written for this node only; the nodes below go straight to
    // WriteOwnTags.
    CStreamableObject::WriteTags(stream);
    // The subtree as nested objects, each child framed as WriteObject frames
    // it: stage 0 writes a node's items and opens its front child, stage 1
    // opens its back child, stage 2 closes the node's own frame.
    struct SEntry {
        CBSPTreeMakerNode* node;
        int stage;
    };
    std::vector<SEntry> pending{{this, 0}};
    // Each call is matched by stage 2 of the pushed child, which undoes the indent and writes the
    // end line. The two must stay in step or the nesting breaks.
    auto open = [&](CBSPTreeMakerNode* child, STag tag, const char* comment) {
        stream.WriteTag(tag, comment);
        stream.WriteTag('bgno', kBeginObject);
        stream.Indent();
        pending.push_back({child, 0});
    };
    // For a node with children F and B the output is its own items, then F's whole frame, then B's
    // whole frame.
    while (!pending.empty()) {
        // This reference dies when open() grows the vector. That is why the node is copied and the
        // stage advanced before open() is called.
        SEntry& entry = pending.back();
        CBSPTreeMakerNode* node = entry.node;
        if (entry.stage == 0) {
            entry.stage = 1;
            node->WriteOwnTags(stream);
            if (node->front) open(node->front, 'frnt', "-front-");
        } else if (entry.stage == 1) {
            entry.stage = 2;
            if (node->back) open(node->back, 'back', "-back-");
        } else {
            pending.pop_back();
            // The frame of the starting node belongs to whoever called WriteTags, so it is not
            // closed here.
            if (node == this) continue;
            stream.Unindent();
            stream.WriteTag('endo', kEndObject);
        }
    }
}

// ---------------------------------------------------------------- tree

CBSPTreeMaker* CBSPTreeMaker::CreateFromFile(const char* fileName, int maxDepth, int grounded)
{
    // An unknown extension, a null name or a part that does not load gives a null result, while a
    // '.bse' file that cannot be opened raises. The depth and grounded arguments matter only when
    // a tree is built from a part.
    const std::string extension = firstDotExtension(fileName);
    if (isExtension(extension, ".bin") || isExtension(extension, ".mdl")) {
        std::unique_ptr<CArticPart> part(CArticPart::CreateFromFile(fileName));
        if (!part) return nullptr;
        auto maker = std::make_unique<CBSPTreeMaker>();
        if (grounded) maker->BuildGrounded(*part, maxDepth);
        else maker->Build(*part, maxDepth);
        return maker.release();
    }
    // Past this line the name is not null, because a null name has an empty extension. The error
    // text below relies on that.
    if (!isExtension(extension, ".bse")) return nullptr;
    auto maker = std::make_unique<CBSPTreeMaker>();
    auto cannotOpen = [fileName]() {
        VRKStr text("Could not open file .\\models\\<<1>>");
        text.substitute(fileName);
        VRK_RAISE(text.getText(), gMsgFileReadError);
    };
    if (!platform::isConfinedName(fileName)) cannotOpen();
    CKegFileStream stream(kModelsFolder, fileName, "rt", STag('edit'), true, kTextStream);
    if (!stream.IsOpen()) cannotOpen();
    // Reading with hooks makes BeginRead prepare the vertex table and EndRead check the finished
    // tree. The unique_ptr frees a half-read maker if either raises.
    maker->ReadObject(stream, true);
    return maker.release();
}

void CBSPTreeMaker::Save(const char* fileName)
{
    // Every other extension, and a name without one, is saved as the text tree.
    const std::string extension = firstDotExtension(fileName);
    if (isExtension(extension, ".bsp")) SaveBsp(fileName);
    else if (isExtension(extension, ".mdl")) SaveMdl(fileName);
    else saveObject(fileName, *this, STag('edit'), true, kTextStream);
}

void CBSPTreeMaker::SaveBsp(const char* fileName) { saveObject(fileName, *this, STag('mrgl'), false, kBinaryStream); }

void CBSPTreeMaker::SaveMdl(const char* fileName)
{
    // The whole text is built in memory first, so the file is written in one go after the tree has
    // been walked.
    std::string out;
    appendFormat(out, "%d\n", mVertexCount);
    for (int32_t i = 0; i < mVertexCount; ++i) {
        const CPartVertex& v = mVertices[static_cast<size_t>(i)];
        appendFormat(out, "%f,%f,%f\n", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    }
    // This count stands ahead of the polygons and comes from the member, not from the walk below,
    // so mPolygonCount must agree with the nodes' lists.
    appendFormat(out, "%d\n", mPolygonCount);
    ForEachNode([&](const CBSPTreeMakerNode& node) {
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            // A four-cornered polygon with texture "wall" gives "2,4,wall", with ",old" added if
            // its original texture is "old". Without either name, "x" fills the place.
            if (p.originalTexture[0] != '\0')
                appendFormat(out, "%d,%d,%s,%s\n", 2, static_cast<int>(p.n), p.texture, p.originalTexture);
            else if (p.texture[0] != '\0')
                appendFormat(out, "%d,%d,%s\n", 2, static_cast<int>(p.n), p.texture);
            else
                appendFormat(out, "%d,%d,x\n", 2, static_cast<int>(p.n));
            // One line per corner: the vertex index, then u and v.
            for (int corner = 0; corner < p.n; ++corner)
                appendFormat(out, "%d,%f,%f\n", static_cast<int>(p.index[corner]), static_cast<double>(p.u[corner]),
                             static_cast<double>(p.v[corner]));
        }
    });
    if (!fileName || !platform::isConfinedName(fileName) || !writeFolderFile(kModelsFolder, fileName, out))
        cannotSave(fileName);
}

void CBSPTreeMaker::BeginRead()
{
    mVertexCount = 0;
    // The table gets its full size at once and is filled by index. After a read, mVertexCount and
    // not the vector's size tells how many vertices are real.
    mVertices.assign(static_cast<size_t>(kReadVertices), CPartVertex());
}

int CBSPTreeMaker::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'root':
        delete mRoot;
        // Cleared before the new node is made, so a failed allocation leaves no pointer to the
        // deleted tree. A second 'root' item thus replaces the first.
        mRoot = nullptr;
        mRoot = new CBSPTreeMakerNode;
        mRoot->ReadObject(stream, true);
        return kTagHandled;
    case 'vert': {
        // Tested before storing, so at most kReadVertices - 1 vertices fit: with a limit of 100
        // the 99th is accepted and the 100th raises.
        if (mVertexCount + 1 >= kReadVertices) VRK_RAISE("Too many vertices", gMsgInternalError);
        // Covers a table smaller than the one BeginRead makes, so the store below stays in range.
        if (mVertices.size() < static_cast<size_t>(kReadVertices)) mVertices.resize(static_cast<size_t>(kReadVertices));
        SVector point;
        stream.ReadVector(point);
        CPartVertex& v = mVertices[static_cast<size_t>(mVertexCount++)];
        v.x = static_cast<float>(point.x);
        v.y = static_cast<float>(point.y);
        v.z = static_cast<float>(point.z);
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// Valid indexes run from 0 to mVertexCount - 1, and the first bad one raises. It needs the
// complete vertex list, so it cannot run while items are still being read.
void CBSPTreeMaker::CheckVertexReferences() const
{
    ForEachNode([&](const CBSPTreeMakerNode& node) {
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            for (int corner = 0; corner < p.n; ++corner) {
                if (p.index[corner] >= 0 && p.index[corner] < mVertexCount) continue;
                VRKStr text("Bad vertex reference <<1>>");
                text.substitute(static_cast<int>(p.index[corner]));
                VRK_RAISE(text.getText(), gMsgInternalError);
            }
        }
    });
}

int CBSPTreeMaker::EndRead()
{
    // The order matters: vertex references are checked before ComputeIntensities works on the
    // tree, and the count is set for SaveMdl to write.
    mPolygonCount = CountPolygons();
    CheckVertexReferences();
    BSP_CHECK(mNormals.empty(), "ilist == NULL");
    ComputeIntensities();
    return CStreamableObject::EndRead();
}

void CBSPTreeMaker::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const STag form = stream.GetStreamTag();
    if (form == 'edit') {
        // Vertices go out in index order and ReadTag numbers them in the order they arrive, so the
        // polygons' corner indexes still fit after reading back.
        for (int32_t i = 0; i < mVertexCount; ++i) {
            const CPartVertex& v = mVertices[static_cast<size_t>(i)];
            stream.WriteTag('vert', "---- vertex ----");
            stream.WriteVector(SVector(v.x, v.y, v.z));
        }
    } else if (form == 'mrgl') {
        // Vertices in 1/256 ft and the normal list, each behind its byte count.
        std::string vertices;
        // Three words of four bytes per vertex. Two vertices give a count of 24 and a block of 28
        // bytes, as the count does not include itself.
        putWord(vertices, mVertexCount * 12);
        for (int32_t i = 0; i < mVertexCount; ++i) {
            const CPartVertex& v = mVertices[static_cast<size_t>(i)];
            putWord(vertices, feetToUnits(v.x));
            putWord(vertices, feetToUnits(v.y));
            putWord(vertices, feetToUnits(v.z));
        }
        stream.WriteTag('vbin', "--");
        stream.WriteBytes(vertices.data(), static_cast<int32_t>(vertices.size()));
        std::string normals;
        putWord(normals, mVertexCount * 12);
        // Missing entries are written as 0, so the list always has the length its count states,
        // even when no normals were computed.
        for (int32_t i = 0; i < 3 * mVertexCount; ++i)
            putWord(normals, static_cast<size_t>(i) < mNormals.size() ? mNormals[static_cast<size_t>(i)] : 0);
        stream.WriteTag('ibin', "--");
        stream.WriteBytes(normals.data(), static_cast<int32_t>(normals.size()));
    }
    // A maker without a tree still writes its vertices, but no 'root' item.
    if (!mRoot) return;
    stream.WriteTag('root', "---- tree root ----");
    mRoot->WriteObject(stream);
}
