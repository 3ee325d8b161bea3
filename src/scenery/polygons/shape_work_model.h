#pragma once
// The working model of the shape tools, as the scenery code uses it: the
// vertex and face tables and the shape tools' own passes over them. The
// models subsystem owns the model and installs it in gShapeWorkModel; until
// it does, the pointer is null and the commands that need it have no model.
#include <cstdint>
#include <string>
#include <vector>

struct SShapeVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The two further values each vertex carries; copied along untouched.
    float further[2] = {0.0f, 0.0f};
};

struct SShapeFace {
    std::string texture;
    // Indices into the vertex table, in the face's order; the vertex count
    // is their number (0: the face is dropped).
    std::vector<int32_t> vertices;
    // The face's plane: unit normal and distance.
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
};

class CShapeWorkModel {
public:
    virtual ~CShapeWorkModel() = default;
    virtual std::vector<SShapeVertex>& Vertices() = 0;
    virtual std::vector<SShapeFace>& Faces() = 0;
    // Computes the face's plane from its vertices.
    virtual void ComputePlane(SShapeFace& face) = 0;
    // Welds vertices within the tolerance.
    virtual void ReduceVertices(float tolerance, bool nonInteractive) = 0;
    // Merges adjacent coplanar faces.
    virtual void MergePolygons(bool nonInteractive) = 0;
};

extern CShapeWorkModel* gShapeWorkModel;
