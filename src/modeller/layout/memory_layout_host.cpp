/*
 * Plays the exporter's host from plain containers, and records what it was asked so that a test
 * can look at it afterwards. global() hands out this one object under each service name, seen
 * through the matching interface. Items, meshes, surfaces and images share one handle scheme: the
 * handle is the index plus 1, which leaves 0 for none. Mesh queries go through mesh(), which turns
 * a handle from loadMesh into the stored mesh, or null once freeMesh has emptied its slot.
 */
#include "modeller/layout/memory_layout_host.h"

#include <strings.h>

namespace modeller {

// The size after the push is the new item's handle: the first item gets 1 and sits at index 0.
// Adding an item may move the others in memory, so references obtained from item() should not be
// held across this call.
LayoutItem CMemoryLayoutHost::addItem(SMemoryLayoutItem item)
{
    items_.push_back(std::move(item));
    return items_.size();
}

ILayoutService* CMemoryLayoutHost::global(const std::string& name)
{
    // Tested before the names, so a service listed in leftOut is missing even though this class
    // implements it.
    if (leftOut.count(name)) return nullptr;
    // Each interface brings its own ILayoutService base, so a direct conversion of this would be
    // ambiguous; the cast picks the one that belongs to the requested service.
    if (name == "Info Messages") return static_cast<ILayoutMessages*>(this);
    if (name == "LW Item Info") return static_cast<ILayoutItemInfo*>(this);
    if (name == "LW Scene Info") return static_cast<ILayoutSceneInfo*>(this);
    if (name == "LW Light Info 2") return static_cast<ILayoutLightInfo*>(this);
    if (name == "LW Camera Info") return static_cast<ILayoutCameraInfo*>(this);
    if (name == "LW Object Info") return static_cast<ILayoutObjectInfo*>(this);
    if (name == "LWObjectAccess") return static_cast<ILayoutObjectAccess*>(this);
    if (name == "LWObjectHelp") return static_cast<ILayoutObjectHelp*>(this);
    if (name == "LWPanelServices") return static_cast<ILayoutPanelServices*>(this);
    if (name == "Directory Info") return static_cast<ILayoutDirectoryInfo*>(this);
    if (name == "LW Image List") return static_cast<ILayoutImageList*>(this);
    return nullptr;
}

void CMemoryLayoutHost::info(const std::string& line, const std::string& second)
{
    infos.push_back(second.empty() ? line : line + "\n" + second);
}

void CMemoryLayoutHost::error(const std::string& line, const std::string& second)
{
    errors.push_back(second.empty() ? line : line + "\n" + second);
}

// Takes an index but returns a handle. As a handle is one more than its index, passing an item's
// handle as from starts the search just after that item. With an object, a light and an object
// stored, nextItem(1) starts at index 1, passes over the light and returns 3.
LayoutItem CMemoryLayoutHost::nextOfKind(size_t from, int kind) const
{
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].kind == kind) return i + 1;
    return 0;
}

LayoutItem CMemoryLayoutHost::firstItem(int kind) { return nextOfKind(0, kind); }

// The handle must name an existing item: item() uses at(), which throws for 0 or a handle past the
// end.
LayoutItem CMemoryLayoutHost::nextItem(LayoutItem id) { return nextOfKind(static_cast<size_t>(id), item(id).kind); }

void CMemoryLayoutHost::itemParam(LayoutItem id, int which, double time, double out[3])
{
    const SMemoryLayoutItem& it = item(id);
    const auto found = it.params.find(which);
    LayoutVector v{0, 0, 0};
    // A parameter may be present with an empty function; calling that would throw, so it gets the
    // default as well.
    if (found != it.params.end() && found->second) v = found->second(time);
    else if (which == kLayoutRight) v = {1, 0, 0};
    else if (which == kLayoutUp) v = {0, 1, 0};
    else if (which == kLayoutForward) v = {0, 0, 1};
    for (int i = 0; i < 3; ++i) out[i] = v[static_cast<size_t>(i)];
}

void CMemoryLayoutHost::lightColour(LayoutItem light, double time, double out[3])
{
    const SMemoryLayoutItem& it = item(light);
    // White when the light has no colour function.
    const LayoutVector c = it.colour ? it.colour(time) : LayoutVector{1, 1, 1};
    for (int i = 0; i < 3; ++i) out[i] = c[static_cast<size_t>(i)];
}

void CMemoryLayoutHost::fovAngles(LayoutItem camera, double time, double& horizontal, double& vertical)
{
    const SMemoryLayoutItem& it = item(camera);
    const std::array<double, 2> fov = it.fov ? it.fov(time) : std::array<double, 2>{0.785398, 0.785398};
    horizontal = fov[0];
    vertical = fov[1];
}

// A count of 0 or more set on the item wins over the file's, so an item can report a number that
// differs from its mesh. An unknown file counts as 0.
int CMemoryLayoutHost::objectPoints(LayoutItem object)
{
    const SMemoryLayoutItem& it = item(object);
    if (it.points >= 0) return it.points;
    const auto found = objectFiles.find(it.filename);
    return found == objectFiles.end() ? 0 : static_cast<int>(found->second.points.size());
}

int CMemoryLayoutHost::objectPolygons(LayoutItem object)
{
    const SMemoryLayoutItem& it = item(object);
    if (it.polygons >= 0) return it.polygons;
    const auto found = objectFiles.find(it.filename);
    return found == objectFiles.end() ? 0 : static_cast<int>(found->second.polygons.size());
}

// Null for handle 0, for one never given out and for a freed one, so callers need only this one
// test.
const SMemoryLayoutMesh* CMemoryLayoutHost::mesh(LayoutMesh handle) const
{
    if (handle == 0 || handle > loaded_.size()) return nullptr;
    return loaded_[static_cast<size_t>(handle - 1)];
}

LayoutMesh CMemoryLayoutHost::loadMesh(const std::string& filename)
{
    const auto found = objectFiles.find(filename);
    if (found == objectFiles.end()) return 0;
    // Each load takes a new slot, even for a file already loaded. The pointer refers to the entry
    // in objectFiles, so that entry must not be erased while the mesh is in use; adding other
    // files does not move it.
    loaded_.push_back(&found->second);
    ++loadedMeshes;
    return loaded_.size();
}

// The slot is emptied and not erased, so the handles after it keep their meaning. A second free of
// the same handle finds null and is not counted, which lets loadedMeshes and freedMeshes be
// compared for balance.
void CMemoryLayoutHost::freeMesh(LayoutMesh handle)
{
    if (!mesh(handle)) return;
    loaded_[static_cast<size_t>(handle - 1)] = nullptr;
    ++freedMeshes;
}

int CMemoryLayoutHost::meshPoints(LayoutMesh handle)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    return m ? static_cast<int>(m->points.size()) : 0;
}

int CMemoryLayoutHost::meshPolygons(LayoutMesh handle)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    return m ? static_cast<int>(m->polygons.size()) : 0;
}

// On false, out is left untouched.
bool CMemoryLayoutHost::meshPoint(LayoutMesh handle, int index, float out[3])
{
    const SMemoryLayoutMesh* m = mesh(handle);
    if (!m || index < 0 || index >= static_cast<int>(m->points.size())) return false;
    for (int i = 0; i < 3; ++i) out[i] = m->points[static_cast<size_t>(index)][static_cast<size_t>(i)];
    return true;
}

bool CMemoryLayoutHost::meshPolygon(LayoutMesh handle, int index, SLayoutPolygon& out)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    if (!m || index < 0 || index >= static_cast<int>(m->polygons.size())) return false;
    out.vertices = m->polygons[static_cast<size_t>(index)].vertices;
    out.surface = m->polygons[static_cast<size_t>(index)].surface;
    return true;
}

// The index counts from 0 while a polygon's surface number counts from 1: surface number 1 is
// asked for as index 0 and comes back as handle 1.
LayoutSurface CMemoryLayoutHost::meshSurface(LayoutMesh handle, int index)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    if (!m || index < 0 || index >= static_cast<int>(m->surfaces.size())) return 0;
    return static_cast<LayoutSurface>(index) + 1;
}

bool CMemoryLayoutHost::textureSetup(LayoutMesh handle, int polygon, SLayoutTextureSetup& setup)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    if (!m || polygon < 0 || polygon >= static_cast<int>(m->polygons.size())) return false;
    const SMemoryLayoutPolygon& p = m->polygons[static_cast<size_t>(polygon)];
    setup.kind = p.mapping;
    for (int i = 0; i < 3; ++i) setup.normal[i] = p.normal[static_cast<size_t>(i)];
    // The mesh handle and polygon index let textureUV find this polygon's function again. The axis
    // is left to the caller.
    setup.mesh = handle;
    setup.polygon = polygon;
    return true;
}

bool CMemoryLayoutHost::surfaceInfo(LayoutMesh handle, LayoutSurface surface, std::string& image, uint8_t& flags)
{
    const SMemoryLayoutMesh* m = mesh(handle);
    // The handle is checked against the given mesh's own surfaces; it carries no mark of the mesh
    // it came from.
    if (!m || surface == 0 || surface > m->surfaces.size()) return false;
    image = m->surfaces[static_cast<size_t>(surface - 1)].image;
    flags = m->surfaces[static_cast<size_t>(surface - 1)].flags;
    return true;
}

void CMemoryLayoutHost::textureUV(const SLayoutTextureSetup& setup, const double position[3], double& u, double& v)
{
    u = v = 0;
    // Recorded before the checks, so a query that ends in (0, 0) for lack of a mesh or function
    // still adds an entry.
    chosenAxes.push_back(setup.axis);
    const SMemoryLayoutMesh* m = mesh(setup.mesh);
    if (!m || setup.polygon < 0 || setup.polygon >= static_cast<int>(m->polygons.size())) return;
    const SMemoryLayoutPolygon& p = m->polygons[static_cast<size_t>(setup.polygon)];
    if (!p.uv) return;
    const std::array<double, 2> uv = p.uv({position[0], position[1], position[2]}, setup.axis);
    u = uv[0];
    v = uv[1];
}

bool CMemoryLayoutHost::createPanel(const std::string&)
{
    // Cleared even when the panel is refused, so the list never mixes the controls of two panels.
    controls.clear();
    return !refusePanel;
}

bool CMemoryLayoutHost::addControl(int kind, const std::string& label)
{
    // The current size is the index of the control about to be added. With refuseControl at 2,
    // controls 0 and 1 are accepted and the third is refused; -1 matches no size.
    if (static_cast<int>(controls.size()) == refuseControl) return false;
    controls.emplace_back(kind, label);
    return true;
}

void CMemoryLayoutHost::open(CLayoutPanelModel& panel)
{
    ++panelOpens;
    // A panelUi that returns without calling pressGo() acts as a user closing the panel.
    if (panelUi) panelUi(panel);
    else panel.pressGo();
}

std::string CMemoryLayoutHost::directory(const std::string& kind)
{
    const auto found = directories.find(kind);
    return found == directories.end() ? std::string() : found->second;
}

std::string CMemoryLayoutHost::imageName(LayoutImage image)
{
    return image >= 1 && image <= images.size() ? images[static_cast<size_t>(image - 1)].name : std::string();
}

LayoutImage CMemoryLayoutHost::loadImage(const std::string& path)
{
    const auto found = imageFiles.find(path);
    if (found == imageFiles.end()) return 0;
    // The loaded image joins the list that firstImage and nextImage walk. It takes the path as its
    // name, and loading the same path twice adds two entries.
    images.push_back(found->second);
    images.back().name = path;
    return images.size();
}

void CMemoryLayoutHost::imageSize(LayoutImage image, int& width, int& height)
{
    width = height = 0;
    if (image < 1 || image > images.size()) return;
    width = images[static_cast<size_t>(image - 1)].width;
    height = images[static_cast<size_t>(image - 1)].height;
}

void CMemoryLayoutHost::imageRgb(LayoutImage image, int x, int y, uint8_t out[3])
{
    // Black is the answer for a bad handle, a position outside the image or a pixel that was never
    // filled in.
    out[0] = out[1] = out[2] = 0;
    if (image < 1 || image > images.size()) return;
    const SMemoryLayoutImage& i = images[static_cast<size_t>(image - 1)];
    if (x < 0 || y < 0 || x >= i.width || y >= i.height) return;
    // Rows follow one another from the top: in an image 4 wide, x 2 and y 1 give index 6.
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(i.width) + static_cast<size_t>(x);
    // The pixel vector may be shorter than width times height, so a position inside the image can
    // still lie past its end.
    if (at >= i.pixels.size()) return;
    for (int c = 0; c < 3; ++c) out[c] = i.pixels[at][static_cast<size_t>(c)];
}

}  // namespace modeller
