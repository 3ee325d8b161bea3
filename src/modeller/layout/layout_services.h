#pragma once
// What the second modeller's K3M exporter asks of its host, by role: each
// role is a service the host publishes under a name ("LW Item Info", ...),
// and any of them may be missing. The host's items, meshes, surfaces and
// images are opaque handles; 0 is none. CMemoryLayoutHost implements every
// service over a scene in memory for the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace modeller {

using LayoutItem = uint64_t;
using LayoutMesh = uint64_t;
using LayoutSurface = uint64_t;
using LayoutImage = uint64_t;

// Item kinds.
inline constexpr int kLayoutObject = 0;
inline constexpr int kLayoutLight = 1;
inline constexpr int kLayoutCamera = 2;

// Item parameters: the three axes (right, up, forward), the pivot point in
// object coordinates and the world position.
inline constexpr int kLayoutRight = 2;
inline constexpr int kLayoutUp = 3;
inline constexpr int kLayoutForward = 4;
inline constexpr int kLayoutPivot = 7;
inline constexpr int kLayoutPosition = 8;

// Light types; others are not exported.
inline constexpr int kLayoutPointLight = 1;
inline constexpr int kLayoutSpotLight = 2;

class CLayoutPanelModel;

class ILayoutService {
public:
    virtual ~ILayoutService() = default;
};

// The host's global-service function: the service published under a name,
// or null.
class ILayoutGlobals {
public:
    virtual ~ILayoutGlobals() = default;
    virtual ILayoutService* global(const std::string& name) = 0;
};

class ILayoutMessages : public ILayoutService {
public:
    virtual void info(const std::string& line, const std::string& second = {}) = 0;
    virtual void error(const std::string& line, const std::string& second = {}) = 0;
};

class ILayoutItemInfo : public ILayoutService {
public:
    virtual LayoutItem firstItem(int kind) = 0;
    virtual LayoutItem nextItem(LayoutItem item) = 0;
    virtual LayoutItem parentItem(LayoutItem item) = 0;
    // Empty for a nameless item.
    virtual std::string itemName(LayoutItem item) = 0;
    virtual void itemParam(LayoutItem item, int which, double time, double out[3]) = 0;
};

class ILayoutSceneInfo : public ILayoutService {
public:
    virtual int firstFrame() = 0;
    virtual int lastFrame() = 0;
    virtual double framesPerSecond() = 0;
};

class ILayoutLightInfo : public ILayoutService {
public:
    virtual int lightType(LayoutItem light) = 0;
    virtual void lightColour(LayoutItem light, double time, double out[3]) = 0;
    // Bit 0: the light has a range.
    virtual int lightFlags(LayoutItem light) = 0;
    virtual double lightRange(LayoutItem light) = 0;
};

class ILayoutCameraInfo : public ILayoutService {
public:
    virtual void fovAngles(LayoutItem camera, double time, double& horizontal, double& vertical) = 0;
};

class ILayoutObjectInfo : public ILayoutService {
public:
    // Empty when the object has no file.
    virtual std::string objectFilename(LayoutItem object) = 0;
    virtual int objectPoints(LayoutItem object) = 0;
    virtual int objectPolygons(LayoutItem object) = 0;
};

struct SLayoutPolygon {
    std::vector<int> vertices;
    int surface = 0;  // number from 1; 0 none
};

class ILayoutObjectAccess : public ILayoutService {
public:
    // 0 when the file does not load.
    virtual LayoutMesh loadMesh(const std::string& filename) = 0;
    virtual void freeMesh(LayoutMesh mesh) = 0;
    virtual int meshPoints(LayoutMesh mesh) = 0;
    virtual int meshPolygons(LayoutMesh mesh) = 0;
    virtual bool meshPoint(LayoutMesh mesh, int index, float out[3]) = 0;
    virtual bool meshPolygon(LayoutMesh mesh, int index, SLayoutPolygon& out) = 0;
    // Surface by number − 1; 0 none.
    virtual LayoutSurface meshSurface(LayoutMesh mesh, int index) = 0;
};

// A polygon's texture projection; for mapping kind 3 the exporter chooses
// the projection axis from the normal.
struct SLayoutTextureSetup {
    int kind = 0;
    double normal[3] = {0, 0, 0};
    int axis = 0;
    LayoutMesh mesh = 0;  // what the host needs to find the projection again
    int polygon = -1;
};

class ILayoutObjectHelp : public ILayoutService {
public:
    virtual bool textureSetup(LayoutMesh mesh, int polygon, SLayoutTextureSetup& setup) = 0;
    // The surface's image file name (empty: none) and flags (bit 0 two-sided).
    virtual bool surfaceInfo(LayoutMesh mesh, LayoutSurface surface, std::string& image, uint8_t& flags) = 0;
    virtual void textureUV(const SLayoutTextureSetup& setup, const double position[3], double& u, double& v) = 0;
};

// The options panel: created with its controls, then opened blocking; open
// returns when the panel closes, with the model's go flag set when the user
// pressed "Go for it!".
class ILayoutPanelServices : public ILayoutService {
public:
    virtual bool createPanel(const std::string& title) = 0;
    virtual bool addControl(int kind, const std::string& label) = 0;
    virtual void open(CLayoutPanelModel& panel) = 0;
    virtual void destroyPanel() = 0;
};

class ILayoutDirectoryInfo : public ILayoutService {
public:
    // Empty when the host has none of that kind.
    virtual std::string directory(const std::string& kind) = 0;
};

class ILayoutImageList : public ILayoutService {
public:
    virtual LayoutImage firstImage() = 0;
    virtual LayoutImage nextImage(LayoutImage image) = 0;
    virtual std::string imageName(LayoutImage image) = 0;
    // 0 when the file does not load.
    virtual LayoutImage loadImage(const std::string& path) = 0;
    virtual void imageSize(LayoutImage image, int& width, int& height) = 0;
    virtual void imageRgb(LayoutImage image, int x, int y, uint8_t out[3]) = 0;
};

}  // namespace modeller
