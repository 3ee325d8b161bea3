// The two importers of modeller output into articulated models. Both read
// the file with the C library's formatted input, as the modeller scripts
// that write them expect, and keep every node and part they make in one
// owner until the tree is linked, so that a refused file leaves nothing.
#include "models/artic/artic_importers.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/transform.h"
#include "foundation/text/file_lines.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "models/shape/k3m_reader.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_model.h"
#include "platform/file_ptr.h"

namespace {

// The key-frame reader's node limit.
constexpr int kMaxKeyframeNodes = 64;
// One part's share: its vertex table, and one polygon slot fewer than its
// polygon table (the part's own triangle limit).
constexpr int kMaxPartTriangles = kPartMaxPolygons - 1;
// Skipped key-frame lines and K3M texture lines are read up to these lengths.
constexpr int kKeyframeSkipLength = 80;
constexpr size_t kTextureLineLength = 127;
// The K3M angles are radians, turned into the tree's units with this pi.
constexpr double kK3mPi = 3.14159;

constexpr const char* kCorruptFile = "Input file is corrupt.";

platform::FilePtr openModelText(const char* fileName)
{
    return platform::FilePtr(fileName ? kegOpenDirect(kModelsFolder, fileName, "rt") : nullptr);
}

[[noreturn]] void refuse(const char* message, int line) { raiseArticError(message, gMsgInternalError, line); }

// The nodes of a tree being read, owned until they are linked.
class CNodeArray {
public:
    CArticModel* Add(int32_t index)
    {
        std::unique_ptr<CArticModel> made(new (std::nothrow) CArticModel);
        if (!made) raiseArticError("no model memory", gMsgOutOfMemory, __LINE__);
        CArticModel* node = made.get();
        mNodes.push_back(std::move(made));
        node->SetIndex(index);
        node->SetPart(new CArticPart);
        return node;
    }
    CArticModel& operator[](size_t i) { return *mNodes[i]; }
    size_t size() const { return mNodes.size(); }

    // Links the tree; from then on the root owns every node. LinkParts
    // refuses a bad parent index, a cycle or a second root, and leaves the
    // nodes unlinked and ours then.
    std::unique_ptr<CArticModel> Link()
    {
        std::vector<CArticModel*> raw;
        for (auto& node : mNodes) raw.push_back(node.get());
        CArticModel* root = CArticModel::LinkParts(raw.data(), static_cast<int>(raw.size()));
        if (!root) refuse(kCorruptFile, __LINE__);
        for (auto& node : mNodes) (void)node.release();
        mNodes.clear();
        return std::unique_ptr<CArticModel>(root);
    }

private:
    std::vector<std::unique_ptr<CArticModel>> mNodes;
};

// "%s": the next run of non-blank characters, whatever its length.
bool readWord(FILE* file, std::string& word)
{
    word.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && std::isspace(c)) { }
    while (c != EOF && !std::isspace(c)) {
        word += static_cast<char>(c);
        c = std::fgetc(file);
    }
    if (c != EOF) std::ungetc(c, file);
    return !word.empty();
}

void skipShortLine(FILE* file)
{
    char ignored[kKeyframeSkipLength + 1];
    if (!std::fgets(ignored, sizeof ignored, file)) ignored[0] = '\0';
}

int32_t toUnits(float feet) { return TruncateToInt32(static_cast<double>(feet) * 256.0); }
int32_t toAngleUnits(float radians) { return TruncateToInt32(radians / kK3mPi * 32768.0); }

// ---------------------------------------------------------------- key frames

void readKeyframeNodes(FILE* file, CNodeArray& nodes)
{
    int count = 0;
    if (std::fscanf(file, "%d\n", &count) != 1 || count < 1) refuse(kCorruptFile, __LINE__);
    if (count > kMaxKeyframeNodes) refuse("Too many models!", __LINE__);
    for (int i = 0; i < count; ++i) {
        CArticModel* node = nodes.Add(i);
        std::string name;
        int parent = 0;
        if (!readWord(file, name) || std::fscanf(file, "%d\n", &parent) != 1) refuse(kCorruptFile, __LINE__);
        // The name is the part's file: the node's part name stays empty.
        node->SetModelFileName(name.c_str());
        node->GetPart()->SetName(name.c_str());
        node->SetParentIndex(parent);
    }
}

void readKeyframeMeshes(FILE* file, CNodeArray& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        skipShortLine(file);
        float a = 0, b = 0, c = 0;
        if (std::fscanf(file, "%f %f %f\n", &a, &b, &c) != 3) refuse(kCorruptFile, __LINE__);
        // The modeller's second axis is depth and its third is height.
        const int32_t pivot[3] = {toUnits(a), toUnits(c), toUnits(b)};
        nodes[i].SetPivot(pivot);
        nodes[i].GetPart()->ReadMeshText(file);
    }
}

// Frame 0 places the nodes; later frames are read past. The end of the file
// after the first frame ends the reading.
void readKeyframeFrames(FILE* file, CNodeArray& nodes)
{
    int frames = 0;
    if (std::fscanf(file, "%d\n", &frames) != 1) refuse(kCorruptFile, __LINE__);
    for (int frame = 0; frame <= frames; ++frame) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            skipShortLine(file);
            float m[3][4] = {};
            int read = 0;
            for (auto& row : m) read += std::fscanf(file, "%f %f %f %f\n", &row[0], &row[1], &row[2], &row[3]);
            if (frame > 0) {
                if (read != 12 && std::feof(file)) return;
                continue;
            }
            if (read != 12) refuse(kCorruptFile, __LINE__);
            // The file's second and third axes exchanged in both parts.
            STransform shift;
            shift.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, -m[0][3], -m[2][3], -m[1][3]);
            STransform turn;
            turn.Set(m[0][0], m[0][2], m[0][1], m[2][0], m[2][2], m[2][1], m[1][0], m[1][2], m[1][1], 0, 0, 0);
            STransform absolute;
            shift.Multiply(absolute, turn);
            nodes[i].SetAbsoluteRestTransform(absolute);
        }
    }
}

void readSceneMapping(const char* sceneFileName, CNodeArray& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        CArticPart* part = nodes[i].GetPart();
        if (part->vertexCount < 1 || part->polygonCount < 1) continue;
        platform::FilePtr scene = openModelText(sceneFileName);
        if (!scene) refuse("Unable to open asc file", __LINE__);
        part->ReadAsciiMapping(scene.get());
        part->SortByTexture();
    }
}

// ---------------------------------------------------------------- K3M

struct SK3mCounts {
    int textures = 0, triangles = 0, vertices = 0, parts = 0, frames = 0, lights = 0, cameras = 0;
};

struct SK3mPart {
    int firstVertex = 0;
    int vertexCount = 0;
    int triangleCount = 0;
};

void readK3mHeader(FILE* file, SK3mCounts& counts)
{
    std::string line;
    SkipLines(file, 1);
    int version = 0;
    if (!readFileLine(file, line) || std::sscanf(line.c_str(), "%d", &version) != 1) refuse(kCorruptFile, __LINE__);
    if (version != kK3mVersion) {
        VRKStr text("Invalid .K3M version: <<1>>, we can only handle file version of <<2>>");
        text.substitute(version);
        text.substitute(kK3mVersion);
        refuse(text.getText(), __LINE__);
    }
    SkipLines(file, 1);
    constexpr const char* kBadCounts = "Attempt to read counts failed.  File is corrupt";
    if (!readFileLine(file, line) ||
        std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d,%d", &counts.textures, &counts.triangles, &counts.vertices,
            &counts.parts, &counts.frames, &counts.lights, &counts.cameras) != 7)
        refuse(kBadCounts, __LINE__);
    // A tree needs a part; the shape editor's model, which takes the two
    // totals, holds at most 10,000 of each.
    if (counts.parts < 1) refuse(kCorruptFile, __LINE__);
    if (counts.textures < 0 || counts.triangles < 0 || counts.vertices < 0 || counts.triangles > MAX_POLYS ||
        counts.vertices > MAX_POINTS)
        refuse(kBadCounts, __LINE__);
    // Missing lights and cameras are simply none.
    if (counts.lights < 0) counts.lights = 0;
    if (counts.cameras < 0) counts.cameras = 0;
}

void readK3mParts(FILE* file, const SK3mCounts& counts, CNodeArray& nodes, std::vector<SK3mPart>& parts)
{
    std::string line;
    SkipLines(file, 1);
    for (int i = 0; i < counts.parts; ++i) {
        SK3mPart part;
        int unused = 0;
        if (!readFileLine(file, line)) refuse("Corrupt firstVertex line", __LINE__);
        std::vector<char> name(line.size() + 1, '\0');
        if (std::sscanf(line.c_str(), "%d,%d,%d,%d,\"%[^\"]\"", &part.firstVertex, &part.vertexCount, &unused,
                &part.triangleCount, name.data()) != 5)
            refuse("Corrupt firstVertex line", __LINE__);
        // Each part fills its own tables, and its vertices are a range of
        // the file's.
        if (part.firstVertex < 0 || part.vertexCount < 0 || part.vertexCount > kPartMaxVertices ||
            part.triangleCount < 0 || part.triangleCount > kMaxPartTriangles ||
            part.vertexCount > counts.vertices - part.firstVertex)
            refuse("Corrupt firstVertex line", __LINE__);
        CArticModel* node = nodes.Add(i);
        // The name is the part's file: the node's part name stays empty.
        node->SetModelFileName(name.data());
        node->GetPart()->SetName(name.data());
        parts.push_back(part);
    }
}

// The base name of a modeller path with ".raw" in place of the extension
// from its last "."; a name without one stays as it is.
std::string k3mArticTextureName(std::string line)
{
    if (line.size() > kTextureLineLength) line.resize(kTextureLineLength);
    std::string name = k3mBaseName(line);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.replace(dot, std::string::npos, ".raw");
    return name;
}

void readK3mTextures(FILE* file, const SK3mCounts& counts)
{
    std::string line;
    CArticPart::ClearTextureNames();
    SkipLines(file, 1);
    for (int i = 0; i < counts.textures; ++i) {
        if (!readFileLine(file, line)) refuse("Corrupt texture list", __LINE__);
        CArticPart::AddTextureName(k3mArticTextureName(line).c_str());
    }
}

void readK3mTriangles(FILE* file, const SK3mCounts& counts, CNodeArray& nodes, const std::vector<SK3mPart>& parts)
{
    std::string line;
    SkipLines(file, 1);
    for (size_t p = 0; p < parts.size(); ++p) {
        const SK3mPart& part = parts[p];
        for (int t = 0; t < part.triangleCount; ++t) {
            int texture = 0;
            int corner[3] = {};
            float u[3] = {}, v[3] = {};
            if (!readFileLine(file, line) ||
                std::sscanf(line.c_str(), "%d,%d,%f,%f,%d,%f,%f,%d,%f,%f", &texture, &corner[0], &u[0], &v[0],
                    &corner[1], &u[1], &v[1], &corner[2], &u[2], &v[2]) != 10)
                refuse("Corrupt triangle", __LINE__);
            // Vertex numbers count from the file's first vertex; the part's
            // own count from its first. A negative texture is untextured.
            for (int& index : corner) {
                if (index < part.firstVertex || index - part.firstVertex >= part.vertexCount)
                    refuse("Corrupt triangle", __LINE__);
                index -= part.firstVertex;
            }
            if (texture >= counts.textures) refuse("Corrupt triangle", __LINE__);
            nodes[p].GetPart()->AddTriangle(texture, corner[0], u[0], v[0], corner[1], u[1], v[1], corner[2], u[2],
                v[2]);
        }
    }
}

// The rest lines the model takes from frame 0 only: the later frames'
// vertex blocks, as many as an int can count.
void skipLaterFrames(FILE* file, const SK3mCounts& counts)
{
    if (counts.frames <= 1 || counts.vertices <= 0) return;
    const int64_t lines = static_cast<int64_t>(counts.frames - 1) * counts.vertices;
    SkipLines(file, lines > INT32_MAX ? INT32_MAX : static_cast<int>(lines));
}

void readK3mVertices(FILE* file, CNodeArray& nodes, const std::vector<SK3mPart>& parts)
{
    std::string line;
    SkipLines(file, 1);
    for (size_t p = 0; p < parts.size(); ++p) {
        for (int i = 0; i < parts[p].vertexCount; ++i) {
            float x = 0, y = 0, z = 0;
            if (!readFileLine(file, line) || std::sscanf(line.c_str(), "%f,%f,%f", &x, &y, &z) != 3)
                refuse("Corrupt vertex", __LINE__);
            nodes[p].GetPart()->AddVertex(x, y, z);
        }
    }
}

bool sameWord(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The lines of a section beyond the `read` ones the model takes.
void skipSectionRest(FILE* file, int lines, size_t read)
{
    if (lines > 0 && static_cast<size_t>(lines) > read) SkipLines(file, lines - static_cast<int>(read));
}

// Named sections, each with its line count, until a line is no such head.
void readK3mSections(FILE* file, CNodeArray& nodes)
{
    std::string line;
    while (readFileLine(file, line)) {
        std::vector<char> name(line.size() + 1, '\0');
        int lines = 0;
        if (std::sscanf(line.c_str(), "%s %d", name.data(), &lines) != 2) return;
        if (sameWord(name.data(), "partTree")) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                int parent = 0;
                if (!readFileLine(file, line) || std::sscanf(line.c_str(), "%d", &parent) != 1)
                    refuse(kCorruptFile, __LINE__);
                nodes[i].SetParentIndex(parent);
            }
            skipSectionRest(file, lines, nodes.size());
        } else if (sameWord(name.data(), "posOrientList")) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                float x = 0, y = 0, z = 0, pitch = 0, bank = 0, heading = 0;
                if (!readFileLine(file, line) ||
                    std::sscanf(line.c_str(), "%f,%f,%f,%f,%f,%f", &x, &y, &z, &pitch, &bank, &heading) != 6)
                    refuse(kCorruptFile, __LINE__);
                STransform absolute;
                absolute.BuildInverse(toAngleUnits(pitch), toAngleUnits(bank), toAngleUnits(heading), toUnits(x),
                    toUnits(y), toUnits(z));
                nodes[i].SetAbsoluteRestTransform(absolute);
            }
            // Later frames' positions: the model keeps frame 0's.
            skipSectionRest(file, lines, nodes.size());
        } else {
            SkipLines(file, lines);
        }
    }
}

// Every part into its own frame, parts prepared, the box made.
void finishK3mTree(CArticModel& root)
{
    std::vector<CArticModel*> pending{&root};
    while (!pending.empty()) {
        CArticModel* node = pending.back();
        pending.pop_back();
        if (CArticPart* part = node->GetPart()) part->Transform(node->GetAbsoluteRestTransform());
        for (int i = 0; i < node->GetChildCount(); ++i) pending.push_back(node->GetChild(i));
    }
    root.ComputePartPlanes();
    root.ComputePartIntensities();
    root.ComputeBoundingBox();
}

}  // namespace

void SkipLines(FILE* file, int count)
{
    for (int passed = 0; passed < count;) {
        const int c = std::fgetc(file);
        if (c == EOF) return;
        if (c == '\n') ++passed;
    }
}

CArticModel* LoadKeyframeText(const char* keyframeFileName, const char* sceneFileName)
{
    CNodeArray nodes;
    {
        platform::FilePtr file = openModelText(keyframeFileName);
        if (!file) refuse("Unable to open keyframe.txt", __LINE__);
        readKeyframeNodes(file.get(), nodes);
        readKeyframeMeshes(file.get(), nodes);
        readKeyframeFrames(file.get(), nodes);
    }
    readSceneMapping(sceneFileName, nodes);
    std::unique_ptr<CArticModel> root = nodes.Link();
    root->ComputePartPlanes();
    root->ComputePartIntensities();
    root->ComputeRelativeTransforms();
    root->ApplyPivots();
    root->ComputeBoundingBox();
    return root.release();
}

CArticModel* LoadK3MModel(const char* fileName)
{
    CNodeArray nodes;
    {
        platform::FilePtr file = openModelText(fileName);
        if (!file) raiseArticErrorNamed("Unable to open <<1>>", fileName ? fileName : "", gMsgInternalError, __LINE__);
        SK3mCounts counts;
        readK3mHeader(file.get(), counts);
        gShapeModel.npoly = counts.triangles;
        gShapeModel.npoints = counts.vertices;
        std::vector<SK3mPart> parts;
        readK3mParts(file.get(), counts, nodes, parts);
        readK3mTextures(file.get(), counts);
        readK3mTriangles(file.get(), counts, nodes, parts);
        readK3mVertices(file.get(), nodes, parts);
        skipLaterFrames(file.get(), counts);
        SkipLines(file.get(), 1);
        SkipLines(file.get(), counts.lights);
        SkipLines(file.get(), 1);
        // Five lines a camera, as many as an int can count.
        SkipLines(file.get(), counts.cameras > INT32_MAX / 5 ? INT32_MAX : 5 * counts.cameras);
        readK3mSections(file.get(), nodes);
    }
    std::unique_ptr<CArticModel> root = nodes.Link();
    root->ComputeRelativeTransforms();
    root->ApplyPivots();
    finishK3mTree(*root);
    return root.release();
}
