#pragma once
// A layout scene held in memory behind every service of the second
// modeller's host: items whose parameter vectors are functions of time,
// object files with points, polygons and surfaces, per-polygon texture
// set-ups and (u, v) functions, lights, cameras, an image list with pixels,
// a directory service, the panel's user and the messages shown. Any service
// can be left out by its name.
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modeller/layout/layout_panel.h"
#include "modeller/layout/layout_services.h"

namespace modeller {

using LayoutVector = std::array<double, 3>;
using LayoutVectorAt = std::function<LayoutVector(double time)>;

struct SMemoryLayoutPolygon {
    std::vector<int> vertices;
    int surface = 0;  // number from 1; 0 none
    int mapping = 0;  // the texture set-up's mapping kind
    LayoutVector normal{0, 0, 1};
    // (u, v) of a position under the set-up; the axis the exporter chose.
    std::function<std::array<double, 2>(const LayoutVector& position, int axis)> uv;
};

struct SMemoryLayoutSurface {
    std::string image;
    uint8_t flags = 0;  // bit 0 two-sided
};

struct SMemoryLayoutMesh {
    std::vector<std::array<float, 3>> points;
    std::vector<SMemoryLayoutPolygon> polygons;
    std::vector<SMemoryLayoutSurface> surfaces;
};

struct SMemoryLayoutItem {
    int kind = kLayoutObject;
    std::string name;
    LayoutItem parent = 0;
    std::map<int, LayoutVectorAt> params;  // unset: identity axes, zero pivot and position
    // Objects: the file and the counts the item reports (-1: the file's).
    std::string filename;
    int points = -1, polygons = -1;
    // Lights.
    int lightType = kLayoutPointLight;
    LayoutVectorAt colour;
    int lightFlags = 0;
    double range = 0;
    // Cameras: horizontal and vertical field of view.
    std::function<std::array<double, 2>(double time)> fov;
};

struct SMemoryLayoutImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> pixels;  // rows top first
};

class CMemoryLayoutHost : public ILayoutGlobals,
                          public ILayoutMessages,
                          public ILayoutItemInfo,
                          public ILayoutSceneInfo,
                          public ILayoutLightInfo,
                          public ILayoutCameraInfo,
                          public ILayoutObjectInfo,
                          public ILayoutObjectAccess,
                          public ILayoutObjectHelp,
                          public ILayoutPanelServices,
                          public ILayoutDirectoryInfo,
                          public ILayoutImageList {
public:
    // The scene.
    LayoutItem addItem(SMemoryLayoutItem item);
    SMemoryLayoutItem& item(LayoutItem id) { return items_.at(static_cast<size_t>(id - 1)); }
    std::map<std::string, SMemoryLayoutMesh> objectFiles;
    int first = 0, last = 0;
    double fps = 30;
    std::vector<SMemoryLayoutImage> images;                // the image list
    std::map<std::string, SMemoryLayoutImage> imageFiles;  // what load finds
    std::map<std::string, std::string> directories;
    std::set<std::string> leftOut;  // services not published

    // The panel: its user (unset: "Go for it!" at once), and failures.
    LayoutPanelUi panelUi;
    bool refusePanel = false;
    int refuseControl = -1;  // the n-th control (from 0) is refused
    std::vector<std::pair<int, std::string>> controls;
    int panelOpens = 0;

    std::vector<std::string> infos, errors;  // two-line messages joined by "\n"
    std::vector<int> chosenAxes;             // per (u, v) query
    int loadedMeshes = 0, freedMeshes = 0;

    // ILayoutGlobals
    ILayoutService* global(const std::string& name) override;
    // ILayoutMessages
    void info(const std::string& line, const std::string& second) override;
    void error(const std::string& line, const std::string& second) override;
    // ILayoutItemInfo
    LayoutItem firstItem(int kind) override;
    LayoutItem nextItem(LayoutItem item) override;
    LayoutItem parentItem(LayoutItem id) override { return item(id).parent; }
    std::string itemName(LayoutItem id) override { return item(id).name; }
    void itemParam(LayoutItem item, int which, double time, double out[3]) override;
    // ILayoutSceneInfo
    int firstFrame() override { return first; }
    int lastFrame() override { return last; }
    double framesPerSecond() override { return fps; }
    // ILayoutLightInfo
    int lightType(LayoutItem light) override { return item(light).lightType; }
    void lightColour(LayoutItem light, double time, double out[3]) override;
    int lightFlags(LayoutItem light) override { return item(light).lightFlags; }
    double lightRange(LayoutItem light) override { return item(light).range; }
    // ILayoutCameraInfo
    void fovAngles(LayoutItem camera, double time, double& horizontal, double& vertical) override;
    // ILayoutObjectInfo
    std::string objectFilename(LayoutItem object) override { return item(object).filename; }
    int objectPoints(LayoutItem object) override;
    int objectPolygons(LayoutItem object) override;
    // ILayoutObjectAccess
    LayoutMesh loadMesh(const std::string& filename) override;
    void freeMesh(LayoutMesh mesh) override;
    int meshPoints(LayoutMesh mesh) override;
    int meshPolygons(LayoutMesh mesh) override;
    bool meshPoint(LayoutMesh mesh, int index, float out[3]) override;
    bool meshPolygon(LayoutMesh mesh, int index, SLayoutPolygon& out) override;
    LayoutSurface meshSurface(LayoutMesh mesh, int index) override;
    // ILayoutObjectHelp
    bool textureSetup(LayoutMesh mesh, int polygon, SLayoutTextureSetup& setup) override;
    bool surfaceInfo(LayoutMesh mesh, LayoutSurface surface, std::string& image, uint8_t& flags) override;
    void textureUV(const SLayoutTextureSetup& setup, const double position[3], double& u, double& v) override;
    // ILayoutPanelServices
    bool createPanel(const std::string& title) override;
    bool addControl(int kind, const std::string& label) override;
    void open(CLayoutPanelModel& panel) override;
    void destroyPanel() override {}
    // ILayoutDirectoryInfo
    std::string directory(const std::string& kind) override;
    // ILayoutImageList
    LayoutImage firstImage() override { return images.empty() ? 0 : 1; }
    LayoutImage nextImage(LayoutImage image) override { return image < images.size() ? image + 1 : 0; }
    std::string imageName(LayoutImage image) override;
    LayoutImage loadImage(const std::string& path) override;
    void imageSize(LayoutImage image, int& width, int& height) override;
    void imageRgb(LayoutImage image, int x, int y, uint8_t out[3]) override;

private:
    LayoutItem nextOfKind(size_t from, int kind) const;
    const SMemoryLayoutMesh* mesh(LayoutMesh handle) const;

    std::vector<SMemoryLayoutItem> items_;
    std::vector<const SMemoryLayoutMesh*> loaded_;  // by handle − 1; null once freed
};

}  // namespace modeller
