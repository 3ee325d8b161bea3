/*
 * Keeps a whole scene in memory behind the host interfaces. Nodes own their children, so creating,
 * attaching and deleting all come down to moving ownership between child lists. An importer
 * creates a node, which lands under the root without a name, and then sets its name, transform,
 * material and parent by further calls. Transforms and vertices may be stored per tick, and the
 * getters read them through one step lookup without blending. Nodes, materials and maps passed in
 * are cast to the memory classes unchecked, so they must be of those classes.
 */
#include "modeller/host/memory_host.h"

#include <strings.h>

#include "render/images/tga_image.h"

namespace modeller {

namespace {

// The entry in force at a tick: the last one at or before it, else the first.
template <typename T>
const T* entryAt(const std::map<TimeValue, T>& entries, TimeValue time)
{
    if (entries.empty()) return nullptr;
    // upper_bound finds the first entry after the tick, so the one before it is in force. With
    // entries at 0 and 100, tick 50 gives the entry at 0, tick 100 the one at 100, and tick -5
    // falls back to the first.
    auto found = entries.upper_bound(time);
    if (found == entries.begin()) return &found->second;
    return &std::prev(found)->second;
}

}  // namespace

std::shared_ptr<CMemoryMaterial> CMemoryMaterial::standard(const std::string& diffuse, float shininess,
                                                           float strength, float opacity, bool twoSided)
{
    auto material = std::make_shared<CMemoryMaterial>();
    // An empty name leaves the material without a diffuse entry, which is how a plain one is made.
    if (!diffuse.empty()) material->maps[kDiffuseMap] = std::make_shared<CMemoryTexmap>(diffuse);
    material->shine = shininess;
    material->shineStrength = strength;
    material->opacityValue = opacity;
    material->twoSidedFlag = twoSided;
    return material;
}

std::shared_ptr<CMemoryObject> CMemoryObject::mesh(SHostMesh mesh)
{
    // Class ids and the convertible flag keep their defaults here, whereas light and camera
    // override them.
    auto object = std::make_shared<CMemoryObject>();
    object->baseMesh = std::make_shared<SHostMesh>(std::move(mesh));
    return object;
}

std::shared_ptr<CMemoryObject> CMemoryObject::light(const SLightState& state, SClassId id)
{
    auto object = std::make_shared<CMemoryObject>();
    object->superClass = kLightSuperClass;
    object->id = id;
    // Lights and cameras get no base mesh either, so triMesh returns nothing for them.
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
    // Without timed vertices the base mesh itself is handed out, not a copy, so a later
    // setMeshVertices shows through a pointer obtained earlier.
    if (!vertices) return baseMesh;
    // Copied so that the base mesh stays as it is. Faces and texture data come from the base, so
    // the timed vertices must keep its numbering.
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
    // Falls back to the object transform, which in turn falls back to the identity when nothing is
    // stored.
    return m ? *m : objectTransformAfterWarps(time);
}

IHostNode* CMemoryNode::child(int index) const
{
    return index >= 0 && index < numChildren() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

bool CMemoryNode::userPropertyInt(const std::string& key, int& value) const
{
    const auto found = userInts.find(key);
    // An unknown key leaves value untouched, so a caller's default survives.
    if (found == userInts.end()) return false;
    value = found->second;
    return true;
}

CMemoryNode& CMemoryNode::addChild(std::string name)
{
    children_.push_back(std::make_unique<CMemoryNode>(std::move(name)));
    children_.back()->parent_ = this;
    // The reference stays valid as more children are added: the vector may move its pointers, but
    // not the nodes they own.
    return *children_.back();
}

bool CMemoryHost::cancelled()
{
    // Queries count from 1, and both triggers compare for equality, so each fires on a single
    // query. With cancelAt 3 the third query returns true and the fourth false again; if throwAt
    // names the same query, the throw comes first.
    ++cancelQueries;
    if (cancelQueries == throwAt) {
        if (hostException) throw CHostException("The scene could not be evaluated.");
        // A plain int is not caught by handlers for std::exception, so this takes a different path
        // through the caller than CHostException does.
        throw 42;
    }
    return cancelQueries == cancelAt;
}

}  // namespace modeller

namespace modeller {

namespace {

// Searches below the given node, not the node itself, so the root is not found by name. A child is
// tested before its own subtree, and the first exact match wins among duplicates.
CMemoryNode* findMemoryNodeByName(CMemoryNode& node, const std::string& name)
{
    for (int i = 0; i < node.numChildren(); ++i) {
        auto* child = static_cast<CMemoryNode*>(node.child(i));
        if (child->name() == name) return child;
        if (CMemoryNode* found = findMemoryNodeByName(*child, name)) return found;
    }
    return nullptr;
}

// A degenerate face has two equal corners, an illegal one a corner outside
// the vertices; both go, with their texture faces.
void removeDegenerateAndIllegalFaces(SHostMesh& mesh)
{
    const int vertices = static_cast<int>(mesh.vertices.size());
    // Decided before anything is removed, because the two counts are compared and the faces shrink
    // below.
    const bool mapped = mesh.textureFaces.size() == mesh.faces.size();
    size_t kept = 0;
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const SHostFace& face = mesh.faces[f];
        bool bad = face.v[0] == face.v[1] || face.v[1] == face.v[2] || face.v[0] == face.v[2];
        for (int v : face.v) bad = bad || v < 0 || v >= vertices;
        if (bad) continue;
        // Compacts in place: kept does not run ahead of f, so no unread face is overwritten. With
        // face 1 of four bad, faces 2 and 3 move to 1 and 2. Vertices stay, so the remaining
        // indices still hold.
        mesh.faces[kept] = face;
        if (mapped) mesh.textureFaces[kept] = mesh.textureFaces[f];
        ++kept;
    }
    mesh.faces.resize(kept);
    if (mapped) mesh.textureFaces.resize(kept);
}

}  // namespace

void CMemoryNode::moveChild(CMemoryNode& child, CMemoryNode& to)
{
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() != &child) continue;
        // Ownership is taken out before the erase, which would otherwise destroy the node and its
        // subtree.
        std::unique_ptr<CMemoryNode> owned = std::move(*it);
        children_.erase(it);
        owned->parent_ = &to;
        to.children_.push_back(std::move(owned));
        // The erase invalidated the iterator, so the loop must end here. A node that is not a
        // direct child is left where it is.
        return;
    }
}

std::unique_ptr<SRawImage> CMemoryHost::loadBitmap(const std::string& path)
{
    // The text from the last dot on picks the loader, letter case ignored; a path without a dot or
    // with another ending gives nothing.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    if (::strcasecmp(path.c_str() + dot, ".raw") == 0) {
        RawActReader reader([this](const std::string& text) { message(text); });
        int status = 1;
        return reader.LoadRawImage(path, status);
    }
    if (::strcasecmp(path.c_str() + dot, ".tga") != 0) return nullptr;
    CTargaImage targa;
    if (!targa.open(path.c_str(), 1)) return nullptr;
    // 8 bytes a pixel: a huge picture is refused as the RAW reader refuses one.
    if (targa.width() > kMaxRawSide || targa.height() > kMaxRawSide) return nullptr;
    auto image = std::make_unique<SRawImage>();
    image->info.kind = 6;
    image->info.width = targa.width();
    image->info.height = targa.height();
    // The sides are widened before multiplying, so the product is not computed in int.
    image->pixels.resize(static_cast<size_t>(targa.width()) * static_cast<size_t>(targa.height()));
    // Bytes widen to 16 bits as the bitmap manager stores them (x 257).
    for (int y = 0; y < targa.height(); ++y)
        for (int x = 0; x < targa.width(); ++x) {
            const STargaPixel p = targa.getPixel(x, y);
            // Rows follow one another, so pixel (x, y) sits at y x width + x. Multiplying by 257
            // maps 0 to 0, 128 to 32896 and 255 to 65535; the fourth channel is set to full.
            image->pixels[static_cast<size_t>(y) * static_cast<size_t>(targa.width()) + static_cast<size_t>(x)] = {
                static_cast<uint16_t>(p.red * 257), static_cast<uint16_t>(p.green * 257),
                static_cast<uint16_t>(p.blue * 257), 65535};
        }
    return image;
}

IHostNode* CMemoryHost::nodeByName(const std::string& name) { return findMemoryNodeByName(*root_, name); }

void CMemoryHost::deleteNode(IHostNode& node)
{
    auto& doomed = static_cast<CMemoryNode&>(node);
    auto* parent = static_cast<CMemoryNode*>(doomed.parent());
    // Besides protecting the root, this keeps the loop below finite: moving the root's children to
    // the root would not reduce their number.
    if (!parent) return;
    undo.push_back("begin");
    while (doomed.numChildren() > 0) doomed.moveChild(*static_cast<CMemoryNode*>(doomed.child(0)), *root_);
    // Moved under a scratch node, which takes it away when it goes.
    CMemoryNode scratch("");
    // The node is destroyed when scratch goes out of scope on return, so the caller's reference is
    // dead afterwards.
    parent->moveChild(doomed, scratch);
    undo.push_back("accept");
}

CMemoryNode* CMemoryHost::createNode(std::shared_ptr<IHostObject> object)
{
    // Mesh, light and camera nodes share this count. Just the one creation whose number equals
    // refuseNodes fails, before anything is added to the scene.
    if (++createdNodes_ == refuseNodes) return nullptr;
    CMemoryNode& node = root_->addChild("");
    node.object = std::move(object);
    return &node;
}

IHostNode* CMemoryHost::createMeshNode(SHostMesh mesh)
{
    // Faces behind a removed one move down, so the caller's face numbers may not match the stored
    // mesh.
    removeDegenerateAndIllegalFaces(mesh);
    return createNode(CMemoryObject::mesh(std::move(mesh)));
}

void CMemoryHost::setMeshVertices(IHostNode& node, std::vector<Point3> vertices)
{
    // Objects of another class, or without a base mesh, are ignored. Timed vertices, if there are
    // any, still take precedence in triMesh.
    auto* object = dynamic_cast<CMemoryObject*>(static_cast<CMemoryNode&>(node).object.get());
    if (object && object->baseMesh) object->baseMesh->vertices = std::move(vertices);
}

IHostNode* CMemoryHost::createLightNode(int kind, const SLightState& state)
{
    SLightState light = state;
    // The type in the state passed in is overwritten: kind 3 becomes type 1, any other kind type
    // 0.
    light.type = kind == 3 ? 1 : 0;
    return createNode(CMemoryObject::light(light, kind == 3 ? kSpotLightClass : SClassId{0x1011, 0}));
}

IHostNode* CMemoryHost::createCameraNode(float fov) { return createNode(CMemoryObject::camera(fov)); }

void CMemoryHost::setNodeName(IHostNode& node, const std::string& name)
{
    static_cast<CMemoryNode&>(node).rename(name);
}

void CMemoryHost::setNodeTransform(IHostNode& node, const Matrix3& m)
{
    static_cast<CMemoryNode&>(node).setTransformAt(0, m);
}

void CMemoryHost::attachChild(IHostNode& parent, IHostNode& child)
{
    // Transforms here are world transforms: the position stays as it is.
    auto& moved = static_cast<CMemoryNode&>(child);
    // The child goes to the end of the new parent's list with its whole subtree; one that has no
    // parent is not attached.
    if (auto* from = static_cast<CMemoryNode*>(moved.parent()))
        from->moveChild(moved, static_cast<CMemoryNode&>(parent));
}

void CMemoryHost::setNodeMaterial(IHostNode& node, std::shared_ptr<IHostMaterial> material)
{
    static_cast<CMemoryNode&>(node).nodeMaterial = std::move(material);
}

void CMemoryHost::setUserPropertyInt(IHostNode& node, const std::string& key, int value)
{
    auto& target = static_cast<CMemoryNode&>(node);
    target.userInts[key] = value;
    // The map keeps the latest value while the buffer gains a line per call: setting a key to 1
    // and then 2 leaves both lines, and userPropertyInt answers 2.
    target.userBuffer += key + " = " + std::to_string(value) + "\r\n";
}

void CMemoryHost::setUserPropertyString(IHostNode& node, const std::string& key, const std::string& value)
{
    auto& target = static_cast<CMemoryNode&>(node);
    // Stored apart from the integers, so userPropertyInt does not find a key set here.
    target.userStrings[key] = value;
    target.userBuffer += key + " = " + value + "\r\n";
}

std::shared_ptr<IHostMaterial> CMemoryHost::newMultiMaterial(const std::string& name)
{
    auto material = std::make_shared<CMemoryMaterial>();
    material->id = SClassId{0x200, 0};
    material->multi = true;
    material->name = name;
    material->flags = 0x9;
    return material;
}

std::shared_ptr<IHostMaterial> CMemoryHost::newStandardMaterial(const std::string& name,
                                                               std::shared_ptr<IHostTexmap> diffuse)
{
    auto material = CMemoryMaterial::standard("");
    material->name = name;
    material->flags = 0x9;
    // The cast is unchecked, so the map must be a CMemoryTexmap, as newBitmapMap makes. A null one
    // leaves the material without a diffuse map.
    if (diffuse) material->maps[kDiffuseMap] = std::static_pointer_cast<CMemoryTexmap>(diffuse);
    return material;
}

std::shared_ptr<IHostTexmap> CMemoryHost::newBitmapMap(const std::string& name, const std::string& fileName)
{
    auto map = std::make_shared<CMemoryTexmap>(fileName);
    map->name = name;
    map->flags = 0x9;
    return map;
}

int CMemoryHost::appendSubMaterial(IHostMaterial& multi, std::shared_ptr<IHostMaterial> sub)
{
    auto& target = static_cast<CMemoryMaterial&>(multi);
    target.subs.push_back(std::static_pointer_cast<CMemoryMaterial>(sub));
    // Taken after the append: the first sub gets index 0, the third index 2. This is the number a
    // face carries in its high 16 bits.
    return target.numSubMaterials() - 1;
}

}  // namespace modeller
