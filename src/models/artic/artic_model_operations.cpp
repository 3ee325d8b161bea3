// Articulated model editing: scaling and aligning a tree, its part geometry
// as .bin and .mdl files, the counts, the texture check and the operations
// applied to the part geometry of every node.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"
#include "models/cram/cram_list.h"
#include "models/cram/texture_cram.h"
#include "models/parts/artic_part.h"
#include "models/shape/binary_model_reader.h"
#include "models/shape/model_files.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"
#include "render/pipeline/engine_vertex.h"
#include "sim/damage_region.h"

namespace {

// The engine numbers the vertices of articulated parts after the 200 it
// keeps for its own use.
constexpr int32_t kFirstPartVertex = 200;
// Texture names longer than this are cut for the check.
constexpr size_t kCheckedNameLength = 20;

bool isSiteFileName(const char* name) { return std::strncmp(name, "site", 4) == 0; }

// Every node of the subtree, each before its children.
void collectNodes(CArticModel* node, std::vector<CArticModel*>& out)
{
    out.push_back(node);
    for (int i = 0; i < node->GetChildCount(); ++i) collectNodes(node->GetChild(i), out);
}

std::vector<CArticModel*> subtree(CArticModel* node)
{
    std::vector<CArticModel*> nodes;
    collectNodes(node, nodes);
    return nodes;
}

void forEachPart(CArticModel* node, void (*apply)(CArticPart& part, float a, float b), float a, float b)
{
    for (CArticModel* at : subtree(node))
        if (CArticPart* part = at->GetPart()) apply(*part, a, b);
}

// Model file names come from files; as paths in the models folder they must
// name a file there and nothing outside it.
void requireBareName(const char* name, const char* message)
{
    if (!platform::isBareFileName(name)) raiseArticErrorNamed(message, name, gMsgInternalError, __LINE__);
}

// The name as the check uses it: cut to its field, and in mode 1 with the
// extension from the first "." made ".TGA".
std::string checkedFileName(const VRKStr& texture, int mode)
{
    std::string name(texture.getText());
    if (name.size() > kCheckedNameLength) name.resize(kCheckedNameLength);
    if (mode == 1) name = name.substr(0, name.find('.')) + ".TGA";
    return name;
}

}  // namespace

// ---------------------------------------------------------------- scaling

void CArticModel::Scale(float factor)
{
    if (mPart) {
        mPart->Scale(factor);
        // Only the offsets grow: scaling the turn as well would leave no rigid
        // transform to take the rest angles and position from.
        for (int k = 0; k < 3; ++k) {
            mRestPosition[k] = TruncateToInt32(static_cast<double>(factor) * mRestPosition[k]);
            mPivot[k] = TruncateToInt32(static_cast<double>(factor) * mPivot[k]);
        }
        RebuildRelativeRest();
        mAbsoluteRest.ScaleTranslation(factor);
    } else if (mGeometry) {
        raiseArticError("Can't scale articulated model represented by MRGL", gMsgInternalError, __LINE__);
    }
    for (int i = 0; i < GetDamageRegionCount(); ++i) GetDamageRegion(i)->ScaleBox(factor);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->Scale(factor);
}

void CArticModel::ScaleToSize(int axis, float size)
{
    int32_t extent[3];
    GetSize(extent[0], extent[1], extent[2]);
    if (axis < 1 || axis > 3) return;
    // A tree flat along the axis has no size there to reach.
    if (extent[axis - 1] == 0) return;
    Scale(size / (static_cast<float>(extent[axis - 1]) / 256.0f));
    ComputePartPlanes();
    ComputePartIntensities();
    ComputeBoundingBox();
}

void CArticModel::ScaleToMatch(const CArticModel& other)
{
    int32_t mine[6];
    int32_t theirs[6];
    GetOwnBoundingBox(mine, mine + 3);
    other.GetOwnBoundingBox(theirs, theirs + 3);
    int chosen = -1;
    float best = 0.0f;
    for (int k = 0; k < 6; ++k) {
        // A zero on either side says nothing about the ratio of the sizes.
        if (mine[k] == 0 || theirs[k] == 0) continue;
        const float difference =
            std::fabs((static_cast<float>(theirs[k]) - static_cast<float>(mine[k])) / static_cast<float>(theirs[k]));
        if (chosen < 0 || difference < best) {
            chosen = k;
            best = difference;
        }
    }
    if (chosen < 0) return;
    Scale(static_cast<float>(theirs[chosen]) / static_cast<float>(mine[chosen]));
}

void CArticModel::CenterOn(const CArticModel& other)
{
    int32_t mineMin[3];
    int32_t mineMax[3];
    int32_t theirMin[3];
    int32_t theirMax[3];
    GetBoundingBox(mineMin, mineMax);
    other.GetBoundingBox(theirMin, theirMax);
    for (int k = 0; k < 3; ++k) {
        const int64_t shift = (int64_t{theirMin[k]} + theirMax[k] - mineMin[k] - mineMax[k]) / 2;
        mRestPosition[k] = TruncateToInt32(static_cast<double>(mRestPosition[k] + shift));
    }
    RebuildRelativeRest();
}

// ---------------------------------------------------------------- part files

void CArticModel::ConvertToBinary(const char* baseName, int level)
{
    // The engine's vertex table ends at kEngineVertexCount; a tree that would
    // number past it is refused before any of its files is written.
    int64_t end = kFirstPartVertex;
    for (CArticModel* node : subtree(this))
        if (!isSiteFileName(node->mModelFileName) && node->mPart) end += node->mPart->vertexCount;
    if (end > kEngineVertexCount) {
        VRKStr text("<<1>> vertices exceeds limit of <<2>>");
        text.substitute(static_cast<int32_t>(end));
        text.substitute(static_cast<int32_t>(kEngineVertexCount));
        raiseArticError(text.getText(), gMsgInternalError, __LINE__);
    }
    int32_t counter = kFirstPartVertex;
    for (CArticModel* node : subtree(this)) {
        if (isSiteFileName(node->mModelFileName)) continue;
        const std::string name = node->PartDetailName(baseName, ".bin", level);
        if (!node->mPart) continue;
        node->SetModelFileName(name.c_str());
        node->mPart->SetName(name.c_str());
        if (!node->mPart->WriteBin(name.c_str(), counter))
            raiseArticErrorNamed("Could not save file .\\models\\<<1>>", name.c_str(), gMsgInternalError, __LINE__);
        node->mTransparent = 1;
        counter += node->mPart->vertexCount;
    }
}

void CArticModel::ReloadPartsFromBinary()
{
    const std::vector<CArticModel*> nodes = subtree(this);
    for (CArticModel* node : nodes)
        if (node->mModelFileName[0] != '\0')
            requireBareName(node->mModelFileName, "Could not resolve model reference <<1>>");
    for (CArticModel* node : nodes) {
        node->SetGeometryModel(nullptr);
        node->mPart = std::make_unique<CArticPart>();
        if (node->mModelFileName[0] == '\0') continue;
        // A refused file leaves the shape model as it was, which must not
        // become this part.
        if (!loadBinary(node->mModelFileName))
            raiseArticErrorNamed("Could not resolve model reference <<1>>", node->mModelFileName, gMsgInternalError,
                __LINE__);
        node->mPart->ImportFromShapeEditor();
    }
}

void CArticModel::SavePartsAsMdl(const char* baseName, int level)
{
    const std::vector<CArticModel*> nodes = subtree(this);
    for (CArticModel* node : nodes)
        if (node->mPart) requireBareName(node->mModelFileName, "Could not save file .\\models\\<<1>>");
    for (CArticModel* node : nodes) {
        if (!node->mPart) continue;
        node->mPart->SetName(node->PartDetailName(baseName, ".mdl", level));
        node->mPart->SaveMdl(node->mModelFileName);
    }
}

// ---------------------------------------------------------------- the shape editor's model

void CArticModel::ExportToShapeEditor()
{
    ComputeAbsoluteTransforms();
    bool started = false;
    for (CArticModel* node : subtree(this)) {
        if (!node->mPart) continue;
        const std::string name(node->mModelFileName);
        node->mPart->SetName(name.substr(0, name.find('.')).c_str());
        STransform toRoot;
        node->mAbsoluteRest.GetInverse(toRoot);
        // The first part starts the model afresh, so that nothing of an
        // earlier model stays in it; the others add to it.
        if (started)
            node->mPart->AppendToShapeEditorTransformed(toRoot, node->mIndex);
        else
            node->mPart->ExportToShapeEditorTransformed(toRoot, node->mIndex);
        started = true;
    }
    // The names go to the slots of their group keys: a node without part
    // geometry in between must not hand its name slot to the next part.
    for (CArticModel* node : subtree(this)) {
        if (!node->mPart || node->mIndex < 0 || node->mIndex >= MAX_PARTS) continue;
        gShapeModel.partNames[static_cast<size_t>(node->mIndex)] = node->mPart->name;
        if (gShapeModel.nparts <= node->mIndex) gShapeModel.nparts = node->mIndex + 1;
    }
}

void CArticModel::ImportGroupsFromShapeEditor()
{
    for (CArticModel* node : subtree(this)) {
        if (!node->mPart) continue;
        node->mPart->ImportGroupFromShapeEditor(node->mAbsoluteRest, node->mIndex);
        const std::string name = std::string(node->mPart->name) + ".mdl";
        node->SetModelFileName(name.c_str());
    }
}

void CArticModel::PackTextures(const char* mapBaseName, int coverage, int acceptableSize, int padding, int mapWidth)
{
    ExportToShapeEditor();
    if (char* dot = std::strchr(mModelFileName, '.')) *dot = '\0';
    CramOptions options;
    initCramOptions(options);
    options.modelName = mapBaseName ? mapBaseName : "";
    options.coverage = coverage;
    options.acceptableSize = acceptableSize;
    options.padding = padding;
    options.mapWidth = mapWidth;
    options.maps = 1;
    options.fillGaps = 1;
    options.paintBorders = 1;
    cramModelTextures(&options, false);
    ImportGroupsFromShapeEditor();
}

// ---------------------------------------------------------------- checks and counts

int CArticModel::CheckTextures(const char* folder, int mode)
{
    if (mode != 0 && mode != 1) return -1;
    shapeClear();
    shapeText(0, "Checking texture files...");
    shapeShow();
    StringList names;
    CollectTextures(&names);
    std::vector<std::string> reported;
    int lines = 0;
    StringIter walk(names);
    while (!walk.isDone()) {
        const VRKStr* texture = walk.next();
        std::string text;
        if (texture->getLength() == 0) {
            text = "  NO TEXTURE    (object not mapped)";
        } else {
            const std::string file = checkedFileName(*texture, mode);
            const int32_t size = kegGetFileSize(folder, file.c_str());
            if (size != -1 && (mode == 1 || isValidTextureSize(size))) continue;
            const std::string name(texture->getText());
            bool seen = false;
            for (const std::string& earlier : reported) seen = seen || earlier == name;
            if (seen) continue;
            reported.push_back(name);
            text = shapeFormat(size == -1 ? "  %-12s  (texture not found)" : "  %-12s  (invalid texture size)",
                name.c_str());
        }
        if (lines == 0) {
            shapeClear();
            shapeText(0, "WARNING: The following textures were invalid:");
        }
        shapeText(1 + lines, text);
        ++lines;
    }
    if (lines == 0) return 0;
    shapeMessage(lines + 2, "Hit a key...");
    if (mode == 1) clearPolygonTextureNames();
    return lines;
}

int CArticModel::CountParts() const
{
    int count = 1;
    for (int i = 0; i < mChildCount; ++i) count += mChildren[i]->CountParts();
    return count;
}

int CArticModel::GetTotalVertexCount() const
{
    int count = mPart ? mPart->vertexCount : 0;
    for (int i = 0; i < mChildCount; ++i) count += mChildren[i]->GetTotalVertexCount();
    return count;
}

int CArticModel::GetTotalPolygonCount() const
{
    int count = mPart ? mPart->polygonCount : 0;
    for (int i = 0; i < mChildCount; ++i) count += mChildren[i]->GetTotalPolygonCount();
    return count;
}

// ---------------------------------------------------------------- every part

void CArticModel::ReducePartVertices(float tolerance, float angle)
{
    forEachPart(this, [](CArticPart& part, float t, float a) { part.ReduceVertices(t, a); }, tolerance, angle);
}

void CArticModel::ReducePartPolygons(float tolerance)
{
    forEachPart(this, [](CArticPart& part, float t, float) { part.ReducePolygons(t); }, tolerance, 0.0f);
}

void CArticModel::SplitPartsByCreaseAngle(float angle)
{
    forEachPart(this, [](CArticPart& part, float a, float) { part.SplitByCreaseAngle(a); }, angle, 0.0f);
}

void CArticModel::FlatShadePartsByAngle(float angle)
{
    forEachPart(this, [](CArticPart& part, float a, float) { part.FlatShadeByAngle(a); }, angle, 0.0f);
}
