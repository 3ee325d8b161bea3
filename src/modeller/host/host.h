#pragma once
// What the exporters ask of a modeller, by role. The real modellers' shells
// implement these over their SDKs; CMemoryHost keeps a scene in memory for
// the tests and the console converter.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeller/host/host_geometry.h"

namespace modeller {

using TimeValue = int32_t;  // host time ticks

struct SRawImage;

struct SClassId {
    uint32_t a = 0, b = 0;
    bool operator==(const SClassId&) const = default;
};

inline constexpr uint32_t kLightSuperClass = 0x30;
inline constexpr uint32_t kCameraSuperClass = 0x20;
inline constexpr uint32_t kGeomObjectSuperClass = 0x10;
inline constexpr SClassId kTriObjectClass{9, 0};
inline constexpr SClassId kSkippedGeomClass{0x1020, 0};
inline constexpr SClassId kSpotLightClass{0x1014, 0};
inline constexpr SClassId kStandardMaterialClass{2, 0};
inline constexpr SClassId kBitmapMapClass{0x240, 0};

inline constexpr int kDiffuseMap = 1;
inline constexpr int kOpacityMap = 6;
inline constexpr int kBumpMap = 8;

// The modeller's own exception type: its message is shown as it is.
class CHostException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A face: three vertex indices and the flag word, whose high 16 bits hold the
// material index.
struct SHostFace {
    int v[3] = {0, 0, 0};
    uint32_t flags = 0;
    int materialIndex() const { return static_cast<int>(flags >> 16); }
};

struct SHostTextureFace {
    int t[3] = {0, 0, 0};
};

// A triangle mesh at one time.
struct SHostMesh {
    std::vector<Point3> vertices;
    std::vector<SHostFace> faces;
    std::vector<Point3> textureVertices;  // (u, v, w)
    std::vector<SHostTextureFace> textureFaces;
};

struct SLightState {
    int type = 0;  // 0 omni, 1 spot, others
    Point3 colour;
    bool useAttenuation = false;
    float attenuationStart = 0, attenuationEnd = 0;
    bool on = true;
};

class IHostTexmap {
public:
    virtual ~IHostTexmap() = default;
    virtual SClassId classId() const = 0;
    virtual std::string bitmapFileName() const = 0;
};

class IHostMaterial {
public:
    virtual ~IHostMaterial() = default;
    virtual int numSubMaterials() const = 0;
    virtual IHostMaterial* subMaterial(int index) const = 0;
    virtual IHostTexmap* subMap(int number) const = 0;
    virtual float shininess() const = 0;
    virtual float shininessStrength() const = 0;
    virtual float opacity() const = 0;
    virtual SClassId classId() const = 0;
    virtual bool twoSided() const = 0;
};

class IHostObject {
public:
    virtual ~IHostObject() = default;
    virtual uint32_t superClassId() const = 0;
    virtual SClassId classId() const = 0;
    // Geometric objects: whether they turn into a triangle mesh, and that mesh
    // at a time (nothing when the conversion fails).
    virtual bool canConvertToTriMesh() const = 0;
    virtual std::shared_ptr<const SHostMesh> triMesh(TimeValue time) const = 0;
    // Lights over the whole time line; cameras' field of view in radians.
    virtual SLightState lightState() const = 0;
    virtual float cameraFov() const = 0;
};

class IHostNode {
public:
    virtual ~IHostNode() = default;
    virtual std::string name() const = 0;
    virtual bool isHidden() const = 0;
    // The world state's object at a time, or nothing.
    virtual IHostObject* evalWorldState(TimeValue time) const = 0;
    virtual Matrix3 objectTransformAfterWarps(TimeValue time) const = 0;
    virtual Matrix3 nodeTransform(TimeValue time) const = 0;
    virtual IHostNode* parent() const = 0;
    virtual int numChildren() const = 0;
    virtual IHostNode* child(int index) const = 0;
    virtual IHostMaterial* material() const = 0;
    virtual std::string userPropertyBuffer() const = 0;
    virtual bool userPropertyInt(const std::string& key, int& value) const = 0;
};

class IHostInterface {
public:
    virtual ~IHostInterface() = default;
    virtual TimeValue currentTime() const = 0;
    virtual TimeValue animationStart() const = 0;
    virtual TimeValue animationEnd() const = 0;
    virtual int ticksPerFrame() const = 0;
    virtual IHostNode* rootNode() const = 0;
    virtual void progressStart(const std::string& title) = 0;
    virtual void progressUpdate(int percent) = 0;
    virtual void progressEnd() = 0;
    virtual bool cancelled() = 0;
    // The plug-in configuration folder.
    virtual std::string configDirectory() const = 0;
    // A message box with an OK button.
    virtual void message(const std::string& text) = 0;
    // A bitmap as the modeller's bitmap manager loads it, 16 bits a channel;
    // nothing when it cannot (the manager may have said why).
    virtual std::unique_ptr<SRawImage> loadBitmap(const std::string& path) = 0;

    // What an importer creates. Node transforms are set at time 0; a new
    // node hangs under the root.
    virtual IHostNode* nodeByName(const std::string& name) = 0;
    // Deletes inside an undo step; the node's children move to the root.
    virtual void deleteNode(IHostNode& node) = 0;
    // A mesh node: the mesh's normals and box are built, its caches dropped
    // and its degenerate and illegal faces removed. Nothing when refused.
    virtual IHostNode* createMeshNode(SHostMesh mesh) = 0;
    // kind 0 an omni light, 3 a free spot.
    // Replaces the vertices of a mesh node's object.
    virtual void setMeshVertices(IHostNode& node, std::vector<Point3> vertices) = 0;
    virtual IHostNode* createLightNode(int kind, const SLightState& state) = 0;
    virtual IHostNode* createCameraNode(float fov) = 0;
    virtual void setNodeName(IHostNode& node, const std::string& name) = 0;
    virtual void setNodeTransform(IHostNode& node, const Matrix3& m) = 0;
    // Keeps the child's world position.
    virtual void attachChild(IHostNode& parent, IHostNode& child) = 0;
    virtual void setNodeMaterial(IHostNode& node, std::shared_ptr<IHostMaterial> material) = 0;
    virtual void setUserPropertyInt(IHostNode& node, const std::string& key, int value) = 0;
    virtual void setUserPropertyString(IHostNode& node, const std::string& key, const std::string& value) = 0;
    // Materials and maps carry their names and the flag bits 0x9.
    virtual std::shared_ptr<IHostMaterial> newMultiMaterial(const std::string& name) = 0;
    virtual std::shared_ptr<IHostMaterial> newStandardMaterial(const std::string& name,
                                                               std::shared_ptr<IHostTexmap> diffuse) = 0;
    virtual std::shared_ptr<IHostTexmap> newBitmapMap(const std::string& name, const std::string& fileName) = 0;
    // The new sub-material's index.
    virtual int appendSubMaterial(IHostMaterial& multi, std::shared_ptr<IHostMaterial> sub) = 0;
    virtual void redrawViews() = 0;
};

}  // namespace modeller
