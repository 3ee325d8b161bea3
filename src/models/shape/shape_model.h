#pragma once
// The console shape editor's one in-memory model: a table of points, a
// densely packed table of polygons, the part names and the few settings the
// shape tools share. One record lives for the whole run of the program
// (gShapeModel); the shape editor, its file readers and writers and the model
// editors' loaders all work on it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int MAX_POINTS = 10000;
inline constexpr int MAX_POLYS = 10000;
inline constexpr int MAX_PARTS = 500;
inline constexpr int kShapeMaxCorners = 16;
// Part names hold 19 characters (a 20-byte field with its terminator); model
// and texture names 79.
inline constexpr size_t kShapePartNameLength = 19;
inline constexpr size_t kShapeNameLength = 79;

struct ShapePoint {
    float x = 0, y = 0, z = 0;  // feet, y up
    float u = 0, v = 0;         // 0..1, for the generators of new polygons
};

// Polygon kinds.
inline constexpr int kShapeFlat = 1;
inline constexpr int kShapeTextured = 2;

struct ShapePolygon {
    int kind = 0;
    std::string texture;        // file under ART\ (an 8.3 .RAW name); empty: none
    std::string sourceTexture;  // a second name the viewer shows first
    int ncorners = 0;           // 3..16
    float normal[3] = {0, 0, 0};
    float distance = 0;         // normal . first corner
    int corners[kShapeMaxCorners] = {};  // point indices, clockwise seen from the front
    // Texture coordinates per corner: 256 spans the whole texture.
    float u[kShapeMaxCorners] = {};
    float v[kShapeMaxCorners] = {};
    int part = 0;
    int colour = 0;
    int initialColour = 0;
};

// A node of the BSP tree that .MDL files carry; kept only to write it back.
struct ShapeBspNode {
    std::unique_ptr<ShapeBspNode> front, back;
    int split = 0;  // 0: a leaf
    float plane[4] = {0, 0, 0, 0};
    int leafValue = 0;
};

struct ShapeModel {
    std::array<ShapePoint, MAX_POINTS> points{};
    int npoints = 0;
    std::array<std::array<float, 3>, MAX_POINTS> normals{};
    std::array<ShapePolygon, MAX_POLYS> polys{};
    int npoly = 0;
    std::array<std::string, MAX_PARTS> partNames{};
    int nparts = 0;
    std::string modelName;       // as typed, upper-cased; empty: no model loaded
    std::string currentTexture;  // state of the binary reader and the display-list writer
    int currentColour = 0;
    int currentPart = 0;
    int selectedPoly = 0;
    int gouraud = 0;
    // Shared between copies: the tree is never changed in place, only
    // replaced by a reader.
    std::shared_ptr<const ShapeBspNode> bspTree;
    int reducerPasses[2] = {0, 0};

    // True when index names one of the points.
    bool hasPoint(int index) const { return index >= 0 && index < npoints; }
    // Appends a point; -1 (and nothing added) when the table is full.
    int addPoint(const ShapePoint& point);
    // Appends a polygon; -1 (and nothing added) when the table is full or its
    // corner count lies outside 3..16.
    int addPolygon(const ShapePolygon& polygon);
};

// The program's model, zeroed at start and kept until the program ends.
extern ShapeModel gShapeModel;

// The polygon's unit normal from its first three corners,
// (P1 - P0) x (P2 - P1) over its length (a zero length counts as 1), and the
// plane distance normal . P0.
void computePolygonPlane(ShapeModel& model, ShapePolygon& polygon);
// Every polygon's plane, then every used point's averaged normal.
void computeVertexNormals(ShapeModel& model);

// Copies a name into a field of `length` characters, cutting what is longer.
std::string fitName(const std::string& name, size_t length);
