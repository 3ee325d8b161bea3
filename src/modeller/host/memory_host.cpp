#include "modeller/host/memory_host.h"

namespace modeller {

namespace {

// The entry in force at a tick: the last one at or before it, else the first.
template <typename T>
const T* entryAt(const std::map<TimeValue, T>& entries, TimeValue time)
{
    if (entries.empty()) return nullptr;
    auto found = entries.upper_bound(time);
    if (found == entries.begin()) return &found->second;
    return &std::prev(found)->second;
}

}  // namespace

std::shared_ptr<CMemoryMaterial> CMemoryMaterial::standard(const std::string& diffuse, float shininess,
                                                           float strength, float opacity, bool twoSided)
{
    auto material = std::make_shared<CMemoryMaterial>();
    if (!diffuse.empty()) material->maps[kDiffuseMap] = std::make_shared<CMemoryTexmap>(diffuse);
    material->shine = shininess;
    material->shineStrength = strength;
    material->opacityValue = opacity;
    material->twoSidedFlag = twoSided;
    return material;
}

std::shared_ptr<CMemoryObject> CMemoryObject::mesh(SHostMesh mesh)
{
    auto object = std::make_shared<CMemoryObject>();
    object->baseMesh = std::make_shared<SHostMesh>(std::move(mesh));
    return object;
}

std::shared_ptr<CMemoryObject> CMemoryObject::light(const SLightState& state, SClassId id)
{
    auto object = std::make_shared<CMemoryObject>();
    object->superClass = kLightSuperClass;
    object->id = id;
    object->convertible = false;
    object->light_ = state;
    return object;
}

std::shared_ptr<CMemoryObject> CMemoryObject::camera(float fov)
{
    auto object = std::make_shared<CMemoryObject>();
    object->superClass = kCameraSuperClass;
    object->id = {0x1001, 0};
    object->convertible = false;
    object->fov_ = fov;
    return object;
}

std::shared_ptr<const SHostMesh> CMemoryObject::triMesh(TimeValue time) const
{
    if (!baseMesh) return nullptr;
    const std::vector<Point3>* vertices = entryAt(verticesByTime_, time);
    if (!vertices) return baseMesh;
    auto moved = std::make_shared<SHostMesh>(*baseMesh);
    moved->vertices = *vertices;
    return moved;
}

Matrix3 CMemoryNode::objectTransformAfterWarps(TimeValue time) const
{
    const Matrix3* m = entryAt(objectTransforms_, time);
    return m ? *m : Matrix3{};
}

Matrix3 CMemoryNode::nodeTransform(TimeValue time) const
{
    const Matrix3* m = entryAt(nodeTransforms_, time);
    return m ? *m : objectTransformAfterWarps(time);
}

IHostNode* CMemoryNode::child(int index) const
{
    return index >= 0 && index < numChildren() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

bool CMemoryNode::userPropertyInt(const std::string& key, int& value) const
{
    const auto found = userInts.find(key);
    if (found == userInts.end()) return false;
    value = found->second;
    return true;
}

CMemoryNode& CMemoryNode::addChild(std::string name)
{
    children_.push_back(std::make_unique<CMemoryNode>(std::move(name)));
    children_.back()->parent_ = this;
    return *children_.back();
}

bool CMemoryHost::cancelled()
{
    ++cancelQueries;
    if (cancelQueries == throwAt) {
        if (hostException) throw CHostException("The scene could not be evaluated.");
        throw 42;
    }
    return cancelQueries == cancelAt;
}

}  // namespace modeller
