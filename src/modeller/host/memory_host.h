#pragma once
// A modeller scene held in memory: nodes with their transforms and meshes by
// tick, lights, cameras and materials, and a host that records progress and
// messages and can cancel or throw at a chosen cancel query. The tests build
// scenes with it and the console converter hands it a model file's parts.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeller/host/host.h"
#include "modeller/importer/raw_act_reader.h"

namespace modeller {

class CMemoryTexmap : public IHostTexmap {
public:
    explicit CMemoryTexmap(std::string fileName, SClassId id = kBitmapMapClass)
        : fileName_(std::move(fileName)), id_(id) {}
    std::string name;
    uint32_t flags = 0;
    SClassId classId() const override { return id_; }
    std::string bitmapFileName() const override { return fileName_; }

private:
    std::string fileName_;
    SClassId id_;
};

class CMemoryMaterial : public IHostMaterial {
public:
    int numSubMaterials() const override { return static_cast<int>(subs.size()); }
    IHostMaterial* subMaterial(int index) const override
    {
        return index >= 0 && index < numSubMaterials() ? subs[static_cast<size_t>(index)].get() : nullptr;
    }
    IHostTexmap* subMap(int number) const override
    {
        const auto found = maps.find(number);
        return found == maps.end() ? nullptr : found->second.get();
    }
    float shininess() const override { return shine; }
    float shininessStrength() const override { return shineStrength; }
    float opacity() const override { return opacityValue; }
    SClassId classId() const override { return id; }
    bool twoSided() const override { return twoSidedFlag; }

    // A standard material with a diffuse bitmap (none when the name is empty).
    static std::shared_ptr<CMemoryMaterial> standard(const std::string& diffuse, float shininess = 0,
                                                     float strength = 0, float opacity = 1, bool twoSided = false);

    std::vector<std::shared_ptr<CMemoryMaterial>> subs;  // a null entry: a sub-material that does not exist
    std::map<int, std::shared_ptr<CMemoryTexmap>> maps;
    float shine = 0, shineStrength = 0, opacityValue = 1;
    SClassId id = kStandardMaterialClass;
    bool twoSidedFlag = false;
    std::string name;
    uint32_t flags = 0;
    bool multi = false;
};

class CMemoryObject : public IHostObject {
public:
    static std::shared_ptr<CMemoryObject> mesh(SHostMesh mesh);
    static std::shared_ptr<CMemoryObject> light(const SLightState& state, SClassId id = {0x1011, 0});
    static std::shared_ptr<CMemoryObject> camera(float fov);

    uint32_t superClassId() const override { return superClass; }
    SClassId classId() const override { return id; }
    bool canConvertToTriMesh() const override { return convertible; }
    std::shared_ptr<const SHostMesh> triMesh(TimeValue time) const override;
    SLightState lightState() const override { return light_; }
    float cameraFov() const override { return fov_; }

    // The mesh's vertices from this tick on (until a later entry).
    void setVerticesAt(TimeValue time, std::vector<Point3> vertices) { verticesByTime_[time] = std::move(vertices); }

    uint32_t superClass = kGeomObjectSuperClass;
    SClassId id = kTriObjectClass;
    bool convertible = true;
    std::shared_ptr<SHostMesh> baseMesh;  // null: the conversion gives nothing

private:
    std::map<TimeValue, std::vector<Point3>> verticesByTime_;
    SLightState light_;
    float fov_ = 0;
};

class CMemoryNode : public IHostNode {
public:
    explicit CMemoryNode(std::string name) : name_(std::move(name)) {}

    std::string name() const override { return name_; }
    bool isHidden() const override { return hidden; }
    IHostObject* evalWorldState(TimeValue) const override { return object.get(); }
    Matrix3 objectTransformAfterWarps(TimeValue time) const override;
    Matrix3 nodeTransform(TimeValue time) const override;
    IHostNode* parent() const override { return parent_; }
    int numChildren() const override { return static_cast<int>(children_.size()); }
    IHostNode* child(int index) const override;
    IHostMaterial* material() const override { return nodeMaterial.get(); }
    std::string userPropertyBuffer() const override { return userBuffer; }
    bool userPropertyInt(const std::string& key, int& value) const override;

    CMemoryNode& addChild(std::string name);
    // Moves a child of this node under another node.
    void moveChild(CMemoryNode& child, CMemoryNode& to);
    void rename(std::string name) { name_ = std::move(name); }
    // The object's world transform (and the node's, unless set apart) from
    // this tick on.
    void setTransformAt(TimeValue time, const Matrix3& m) { objectTransforms_[time] = m; }
    void setNodeTransformAt(TimeValue time, const Matrix3& m) { nodeTransforms_[time] = m; }

    bool hidden = false;
    std::shared_ptr<IHostObject> object;
    std::shared_ptr<IHostMaterial> nodeMaterial;
    std::string userBuffer;
    std::map<std::string, int> userInts;
    std::map<std::string, std::string> userStrings;

private:
    std::string name_;
    CMemoryNode* parent_ = nullptr;
    std::vector<std::unique_ptr<CMemoryNode>> children_;
    std::map<TimeValue, Matrix3> objectTransforms_;
    std::map<TimeValue, Matrix3> nodeTransforms_;
};

class CMemoryHost : public IHostInterface {
public:
    CMemoryHost() : root_(std::make_unique<CMemoryNode>("")) {}

    TimeValue currentTime() const override { return current; }
    TimeValue animationStart() const override { return start; }
    TimeValue animationEnd() const override { return end; }
    int ticksPerFrame() const override { return ticks; }
    IHostNode* rootNode() const override { return root_.get(); }
    void progressStart(const std::string& title) override { progress.push_back("start " + title); }
    void progressUpdate(int percent) override { progress.push_back(std::to_string(percent)); }
    void progressEnd() override { progress.push_back("end"); }
    bool cancelled() override;
    std::string configDirectory() const override { return configDir; }
    void message(const std::string& text) override { messages.push_back(text); }

    IHostNode* nodeByName(const std::string& name) override;
    void deleteNode(IHostNode& node) override;
    IHostNode* createMeshNode(SHostMesh mesh) override;
    void setMeshVertices(IHostNode& node, std::vector<Point3> vertices) override;
    IHostNode* createLightNode(int kind, const SLightState& state) override;
    IHostNode* createCameraNode(float fov) override;
    void setNodeName(IHostNode& node, const std::string& name) override;
    void setNodeTransform(IHostNode& node, const Matrix3& m) override;
    void attachChild(IHostNode& parent, IHostNode& child) override;
    void setNodeMaterial(IHostNode& node, std::shared_ptr<IHostMaterial> material) override;
    void setUserPropertyInt(IHostNode& node, const std::string& key, int value) override;
    void setUserPropertyString(IHostNode& node, const std::string& key, const std::string& value) override;
    std::shared_ptr<IHostMaterial> newMultiMaterial(const std::string& name) override;
    std::shared_ptr<IHostMaterial> newStandardMaterial(const std::string& name,
                                                       std::shared_ptr<IHostTexmap> diffuse) override;
    std::shared_ptr<IHostTexmap> newBitmapMap(const std::string& name, const std::string& fileName) override;
    int appendSubMaterial(IHostMaterial& multi, std::shared_ptr<IHostMaterial> sub) override;
    void redrawViews() override { ++redraws; }

    // A bitmap as the modeller's bitmap manager loads it: .raw through the
    // RAW reader, whose messages go to the message box, and 24-bit .tga;
    // nothing for other kinds or on failure.
    std::unique_ptr<SRawImage> loadBitmap(const std::string& path) override;

    CMemoryNode& root() { return *root_; }

    TimeValue current = 0, start = 0, end = 0;
    int ticks = 160;
    std::string configDir;
    // Cancel queries so far; the n-th one (counting from 1) answers yes when
    // cancelAt is n, or throws when throwAt is n (the modeller's own exception
    // when hostException is set, else an unknown one).
    int cancelQueries = 0;
    int cancelAt = 0;
    int throwAt = 0;
    bool hostException = true;
    std::vector<std::string> progress;
    std::vector<std::string> messages;
    std::vector<std::string> undo;  // "begin" and "accept" of each step
    int redraws = 0;
    int refuseNodes = 0;  // the n-th created node (counting from 1) is refused

private:
    CMemoryNode* createNode(std::shared_ptr<IHostObject> object);
    int createdNodes_ = 0;

    std::unique_ptr<CMemoryNode> root_;
};

}  // namespace modeller
