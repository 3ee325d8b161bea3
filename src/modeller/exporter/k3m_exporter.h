#pragma once
// The first modeller's K3M exporter: asks for its options, walks the host's
// node tree once per section of the file (counting, triangles, vertices of
// every frame, lights, cameras, part positions, user text) and writes the
// K3M text. The file is written under a temporary name beside the target
// and renamed over it only when complete, so a cancel, a failure or an
// exception leaves the old file as it was.
#include <functional>
#include <string>
#include <vector>

#include "modeller/descriptors/plugin_descriptors.h"
#include "modeller/host/host.h"
#include "modeller/k3m/k3m_angles.h"
#include "modeller/k3m/k3m_text.h"

namespace modeller {

class CExportOptionsModel;

// The options the dialog edits and the settings file keeps.
struct SExportOptions {
    int lightMode = 1;  // 0 none, 1 only lights that are on, 2 only those off, 3 all
    int exportCameras = 1;
    int ignoreHidden = 0;
    int rotate180 = 0;
    float scale = 1.0f;
    std::vector<std::string> ignorePatterns;
    TimeValue startTime = 0, endTime = 0;
    // Starts off: an export copies textures only when asked to.
    int exportTextures = 0;
    int runPalquant = 0;
    int scaleTo256 = 0;
    int reservedNumber = 0;  // kept for the settings file only
    int useTextureDirectory = 0;  // 0: the K3M file's own folder
    std::string textureDirectory;
    std::string reservedText;  // kept for the settings file only
};

struct TextureRecord {
    int valid = 0;
    float shininess = 0, shininessStrength = 0, opacity = 0;
    std::string diffuse, bump, opacityMap;
    int twoSided = 0;
    std::string tgaPath;     // where the texture export writes its copy
    std::string sourcePath;  // the diffuse map's file as found on disk
};
// Same texture: every field but the TGA path, names compared ignoring case.
bool sameTexture(const TextureRecord& a, const TextureRecord& b);

struct PartRecord {
    std::string name;  // kept whole
    int firstVert = 0, numVerts = 0, firstTri = 0, numTris = 0;
    int parent = -1;
    int userTextLines = 0;
};

enum class ExportPass { Count, Polygons, Vertices, Lights, Cameras, PosOrient, UserText };

// "*" any run, "?" one character, others themselves (ignoring case unless
// caseSensitive); pattern and name must end together. Remembers only the
// last "*", so it runs in pattern length x name length.
bool WildcardMatch(const std::string& pattern, const std::string& name, bool caseSensitive);

// The value of the line keyed `key` in a node's user property buffer, empty
// when there is none. A key ends at a blank, tab, "=" or line end, so
// "K3MUserTextLine12" never answers for line 1.
std::string UserTextLine(const std::string& buffer, const std::string& key);

class K3mExporter : public CPluginObject {
public:
    static constexpr const char* kUnknownException = "An exception was thrown, and I don't know what to do with it!";
    static constexpr const char* kUvWarning = "WARNING! Some texture UV's were screwed up.  Check %s for more info.";

    // 1 when written or when the options were cancelled, 0 when the file
    // could not be made or the export stopped.
    int WriteK3mFile(const std::string& fileName, IHostInterface& host);

    SExportOptions options;
    // The options dialog's user: edits the model and answers OK (true) or
    // Cancel. Unset: the options are taken as they are.
    std::function<bool(CExportOptionsModel&)> optionsUi;
    // Whether the settings file is read before the dialog, and written back
    // after OK.
    bool loadSettings = true;
    bool saveSettings = true;
    // Why the settings could not be saved; empty when they were or were not
    // to be. The export goes on either way.
    std::string settingsFailure;
    // The system's error number when the K3M file itself could not be
    // written; 0 when the export stopped for a reason told to the host.
    int writeError = 0;
    // Set by the texture step when a texture's palquant results could not be
    // made: the K3M stands, but the export did less than it was asked.
    bool texturesIncomplete = false;
    // The texture export after the file's sections (the TGA copies and the
    // palquant runs, filled by installTextureExport); false stops the export.
    std::function<bool(K3mExporter&, IHostInterface&)> textureExport;
    // Finds a texture's source file from its name in the scene; unset: the
    // name in any letter case.
    std::function<std::string(const std::string&)> resolveTexture;
    // A texture's source file by resolveTexture or its default.
    std::string textureFile(const std::string& name) const;

    std::string exportFolder;            // folder of the K3M file, with its separator
    std::string textureOutputDirectory;  // with its separator
    std::string uvLogPath;

    const std::vector<TextureRecord>& textures() const { return textures_; }
    const std::vector<PartRecord>& parts() const { return parts_; }

private:
    bool walkScene(IHostNode* node);
    bool writeNodeRecords(IHostNode& node);
    bool writeLight(IHostNode& node, IHostObject& object, const Matrix3& transform);
    bool writeCamera(IHostNode& node, IHostObject& object, const Matrix3& transform);
    bool writeMesh(IHostNode& node, IHostObject& object, const Matrix3& transform);
    bool writePolygons(IHostNode& node, const SHostMesh& mesh, const Matrix3& transform, const PartRecord& part);
    bool runPass(ExportPass pass, TimeValue time);
    bool isIgnoredName(const std::string& name) const;
    TextureRecord makeTextureRecord(IHostNode& node, const SHostFace& face) const;
    int findOrAddTexture(const TextureRecord& record);
    int findTexture(const TextureRecord& record) const;
    int findParentPart(IHostNode& node) const;
    Point3 toK3mPoint(const Point3& p) const;
    Point3 toK3mDirection(const Point3& p) const;
    SK3mAngles<float> anglesOf(const Matrix3& transform) const;
    void writeSections();

    IHostInterface* host_ = nullptr;
    int ticksPerFrame_ = 1;
    CK3mText out_;
    ExportPass pass_ = ExportPass::Count;
    bool uvProblem_ = false;
    std::vector<TextureRecord> textures_;
    std::vector<PartRecord> parts_;
    int partIndex_ = 0, vertexCount_ = 0, triangleCount_ = 0, frameCount_ = 1;
    int lightIndex_ = 0, lightCount_ = 0, cameraIndex_ = 0, cameraCount_ = 0, userTextLines_ = 0;
    TimeValue currentTime_ = 0;
};

}  // namespace modeller
