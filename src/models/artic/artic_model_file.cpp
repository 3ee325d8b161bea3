// Articulated model files: the .arm tagged stream of a tree, the references
// to the .bin and .mdl files of its parts, level-of-detail names and the
// tree listing.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "models/shape/model_files.h"
#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "scenery/polygons/whole_file.h"
#include "sim/damage_region.h"

namespace {

// Nesting of 'chld' objects in the stream being read: a deeper file is
// refused before its nodes recurse further.
int gReadDepth = 0;

// Each 'chld' object being read holds one scope. The destructor takes the count back even when a
// nested read throws, so a refused file leaves nothing behind for the next one. The root is not
// counted, as it is not read through 'chld'.
class CReadDepthScope {
public:
    CReadDepthScope()
    {
        // A constructor that throws gets no destructor call, so the refused level has to be taken
        // off by hand before the error is raised.
        if (++gReadDepth > CArticModel::kMaxDepth) {
            --gReadDepth;
            raiseArticError("Model tree deeper than 64 levels", gMsgInternalError, __LINE__);
        }
    }
    ~CReadDepthScope() { --gReadDepth; }
    CReadDepthScope(const CReadDepthScope&) = delete;
    CReadDepthScope& operator=(const CReadDepthScope&) = delete;
};

// Streams of these two kinds carry the articulated tags. For other kinds WriteTags stops after the
// tags of CModel.
bool isArmStream(const CStream& stream)
{
    const STag kind = stream.GetStreamTag();
    return kind == 'fedf' || kind == 'levl';
}

void readTriple(CStream& stream, int32_t values[3])
{
    for (int k = 0; k < 3; ++k) stream.ReadInt(values[k]);
}

void writeTriple(CStream& stream, const int32_t values[3])
{
    for (int k = 0; k < 3; ++k) stream.WriteInt(values[k]);
}

// "%s%02d%c.%s" or "%s%c.%s" into one static buffer per caller.
const char* detailName(char* buffer, size_t size, const char* base, const char* extension, int level, int index)
{
    static const char kLetters[3] = {'h', 'm', 'l'};
    // The extension of a model file is taken from the first dot of its name. A base such as "a.b"
    // would give "a.b00h.bin", which reads back with the extension ".b00h.bin" and is refused.
    if (std::strchr(base, '.')) raiseArticError("base name already contains extension", gMsgInternalError, __LINE__);
    if (level < 0 || level > 2) raiseArticError("Illegal detail level", gMsgInternalError, __LINE__);
    // Callers may pass the extension with or without its dot, since the format supplies one.
    if (extension[0] == '.') ++extension;
    // A negative index selects the form without a number. Base "wing", extension ".bin" and level
    // 0 give "wing03h.bin" for index 3 and "wingh.bin" for -1. Two digits are the minimum width,
    // so index 100 takes three.
    if (index < 0)
        std::snprintf(buffer, size, "%s%c.%s", base, kLetters[level], extension);
    else
        std::snprintf(buffer, size, "%s%02d%c.%s", base, index, kLetters[level], extension);
    return buffer;
}

// The result is an open stream or an error is raised, so callers use it without a check.
std::unique_ptr<CKegFileStream> openArm(const char* fileName)
{
    // A name from data that would leave the models folder is no file there.
    std::unique_ptr<CKegFileStream> stream;
    if (platform::isConfinedName(fileName))
        stream = std::make_unique<CKegFileStream>(kModelsFolder, fileName, "rb", STag('levl'), true, kTextStream);
    if (!stream || !stream->IsOpen())
        raiseArticErrorNamed("Could not open file .\\models\\<<1>>", fileName, gMsgInternalError, __LINE__);
    return stream;
}

}  // namespace

const char* DetailName(const char* base, const char* extension, int level)
{
    // The next call overwrites the name, so a caller that keeps it must copy it first.
    // PartDetailName has a buffer of its own and does not disturb this one.
    static char buffer[160];
    return detailName(buffer, sizeof buffer, base, extension, level, -1);
}

const char* CArticModel::PartDetailName(const char* base, const char* extension, int level) const
{
    static char buffer[160];
    return detailName(buffer, sizeof buffer, base, extension, level, mIndex);
}

int CArticModel::EndRead()
{
    RebuildRelativeRest();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->EndRead();
    // The index is tested as it was read, since the loaders renumber the tree after ReadObject.
    // The children have been finished by now, so the results for the tree rest on their rebuilt
    // rest transforms.
    if (mIndex == 0) {
        ComputeBoundingBox();
        ComputePartPlanes();
        ComputePartIntensities();
    }
    return CModel::EndRead();
}

int CArticModel::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': {
        VRKStr text;
        stream.ReadString(text);
        SetPartName(text.getText());
        return kTagHandled;
    }
    case 'mdnm': {
        VRKStr text;
        stream.ReadString(text);
        SetModelFileName(text.getText());
        // A 'fedf' stream carries the geometry itself under 'part', so here the name is just kept
        // and no file is opened.
        if (stream.GetStreamTag() == 'fedf') return kTagHandled;
        const char* extension = std::strchr(mModelFileName, '.');
        // A name without an extension refers to no file, and the node ends up with neither kind of
        // geometry.
        if (!extension) {
            SetGeometryModel(nullptr);
            mPart.reset();
            return kTagHandled;
        }
        if (!platform::isConfinedName(mModelFileName))
            raiseArticErrorNamed("Could not resolve model reference <<1>>", mModelFileName, gMsgInternalError, __LINE__);
        // The comparison is case-sensitive and covers everything from the first dot, so "wing.BIN"
        // and "wing.v2.bin" both end in the error below.
        if (std::strcmp(extension, ".bin") == 0) {
            CModel* model = CreateModelFromFile(mModelFileName);
            if (!model)
                raiseArticErrorNamed("Could not resolve model reference <<1>>", mModelFileName, gMsgInternalError,
                    __LINE__);
            SetGeometryModel(model);
            mPart.reset();
        } else if (std::strcmp(extension, ".mdl") == 0) {
            // A refused file leaves the shape model as it was, which must not
            // become this part.
            if (!loadModelFile(mModelFileName))
                raiseArticErrorNamed("Could not resolve model reference <<1>>", mModelFileName, gMsgInternalError,
                    __LINE__);
            // The import takes whatever the shared shape model holds, so it must follow the load
            // directly, with no other model file read in between.
            auto part = std::make_unique<CArticPart>();
            part->ImportFromShapeEditor();
            mPart = std::move(part);
        } else {
            raiseArticErrorNamed("Could not resolve model reference <<1>>", mModelFileName, gMsgInternalError, __LINE__);
        }
        return kTagHandled;
    }
    case 'indx':
        stream.ReadInt(mIndex);
        return kTagHandled;
    case 'prnt':
        stream.ReadInt(mParentIndex);
        return kTagHandled;
    case 'cntr':
        readTriple(stream, mRestPosition);
        return kTagHandled;
    case 'angl':
        readTriple(stream, mRestAngles);
        return kTagHandled;
    // The tag has no value, its presence is the whole message. Reading one here would swallow the
    // start of the next tag.
    case 'tran':
        mTransparent = 1;
        return kTagHandled;
    case 'part': {
        // The new part replaces the old one after its read has succeeded, so a read that throws
        // leaves mPart as it was.
        auto part = std::make_unique<CArticPart>();
        part->ReadObject(stream, true);
        mPart = std::move(part);
        return kTagHandled;
    }
    case 'damr': {
        auto region = std::make_unique<CDamageRegion>();
        region->ReadObject(stream, true);
        AddDamageRegion(region.release());
        return kTagHandled;
    }
    case 'chld': {
        // The scope lasts to the end of this case and so covers the recursive ReadObject below,
        // which may meet further 'chld' tags.
        CReadDepthScope depth;
        std::unique_ptr<CArticModel> child(new (std::nothrow) CArticModel);
        if (!child) raiseArticError("No memory for new child model", gMsgOutOfMemory, __LINE__);
        // The parent is set before the read, so that the child's whole subtree is read with its
        // parent already known.
        child->SetParent(this);
        child->ReadObject(stream, true);
        // The child stays owned by the local pointer until AddChild has returned. Releasing it
        // earlier would leak the subtree if AddChild threw.
        AddChild(child.get());
        child.release();
        return kTagHandled;
    }
    case 'calc':
        // The value is not kept, but it must be consumed to leave the stream at the next tag.
        stream.SkipValue();
        return kTagHandled;
    default:
        return CModel::ReadTag(tag, stream);
    }
}

void CArticModel::WriteTags(CStream& stream)
{
    CModel::WriteTags(stream);
    if (!isArmStream(stream)) return;
    stream.WriteTag('name', "---- model name ----");
    stream.WriteString(VRKStr(mPartName));
    if (mModelFileName[0] != '\0') {
        stream.WriteTag('mdnm', "---- model file name ----");
        stream.WriteString(VRKStr(mModelFileName));
    }
    stream.WriteTag('indx', "---- index  ----");
    stream.WriteInt(mIndex);
    stream.WriteTag('prnt', "---- parent index ----");
    stream.WriteInt(mParentIndex);
    if (mTransparent) stream.WriteTag('tran', "---- transparent model ----");
    // A triple of zeros is left out, while one nonzero value writes all three. The reader does not
    // touch the field when the tag is missing, so this relies on a new node starting with zeros.
    // The same holds for the angles.
    if (mRestPosition[0] || mRestPosition[1] || mRestPosition[2]) {
        stream.WriteTag('cntr', "---- relative pos ----");
        writeTriple(stream, mRestPosition);
    }
    if (mRestAngles[0] || mRestAngles[1] || mRestAngles[2]) {
        stream.WriteTag('angl', "---- relative angles ----");
        writeTriple(stream, mRestAngles);
    }
    // In a 'levl' stream the geometry is left out, and reading gets it back through the file named
    // by 'mdnm'.
    if (stream.GetStreamTag() == 'fedf' && mPart) {
        stream.WriteTag('part', "---- part data ----");
        mPart->WriteObject(stream);
    }
    for (int i = 0; i < GetDamageRegionCount(); ++i) {
        stream.WriteTag('damr', "---- Damage Region ----");
        GetDamageRegion(i)->WriteObject(stream);
    }
    for (int i = 0; i < mChildCount; ++i) {
        stream.WriteTag('chld', "---- child articulated model ----");
        mChildren[i]->WriteObject(stream);
    }
}

// Reads into this existing node, where LoadArticulatedModel makes a new root. A file that cannot
// be opened raises an error before the node is touched.
void CArticModel::Load(const char* fileName)
{
    std::unique_ptr<CKegFileStream> stream = openArm(fileName);
    ReadObject(*stream, true);
    RenumberParts();
    ComputePartPlanes();
    ComputePartIntensities();
}

CArticModel* LoadArticulatedModel(const char* fileName)
{
    // Null means there is nothing to load here: no name, or one that begins with "site", such as
    // "site2.arm". Other failures raise an error instead.
    if (!fileName || std::strncmp(fileName, "site", 4) == 0) return nullptr;
    if (!std::strchr(fileName, '.')) raiseArticError("Model file name needs extension", gMsgInternalError, __LINE__);
    std::unique_ptr<CKegFileStream> stream = openArm(fileName);
    // A failed read deletes the nodes made so far with the root.
    std::unique_ptr<CArticModel> root(new (std::nothrow) CArticModel);
    if (!root) raiseArticError("No memory for new CArticModel", gMsgOutOfMemory, __LINE__);
    root->ReadObject(*stream, true);
    stream.reset();
    root->ComputeBoundingBox();
    root->RenumberParts();
    root->ComputePartPlanes();
    root->ComputePartIntensities();
    // From here the caller owns the root.
    return root.release();
}

void CArticModel::SaveArm(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    // The suffix runs from the first dot: "wing" becomes "wing.arm" and "wing.ARM" is taken as it
    // is, but "a.b.arm" is refused because its suffix is ".b.arm".
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        name += ".arm";
    else if (!platform::equalIgnoringCase(std::string_view(name).substr(dot), ".arm"))
        raiseArticError("File should have .arm extension", gMsgInternalError, __LINE__);
    // The name is checked first, so nothing is written for one that leaves the folder. The stream
    // is 'levl', so the part geometry must already be in the files the nodes name.
    if (!platform::isConfinedName(name) ||
        !writeObjectFile(kModelsFolder, name.c_str(), *this, STag('levl'), true, kTextStream))
        raiseArticErrorNamed("Could not save file .\\models\\<<1>>", name.c_str(), gMsgInternalError, __LINE__);
}

void CArticModel::PrintNode(std::string& out, int depth) const
{
    char number[24];
    // The index comes before the indentation. A node "wheel" with index 3 at depth 2 prints as "3:
    // " followed by four blanks and the name.
    std::snprintf(number, sizeof number, "%d: ", static_cast<int>(mIndex));
    out += number;
    // Two blanks a level show the tree's shape in any text viewer.
    for (int level = 0; level < depth; ++level) out += "  ";
    out += mPartName;
    out += '\n';
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->PrintNode(out, depth + 1);
}

void CArticModel::PrintTree(const char* fileName)
{
    // The whole listing is built in memory first, so the file is replaced in one call with the
    // complete text.
    std::string text;
    PrintNode(text, 0);
    if (!fileName || !platform::replaceFileContents(platform::resolvePath(fileName), withCrLf(text)))
        raiseArticError("Can't open file for writing", gMsgInternalError, __LINE__);
}
