#pragma once
// One part of the shape editor's model as a model of its own: only that
// part's polygons and the points they use, renumbered densely from 0 through
// the program-wide vertex-id table. The per-part export and the mesh
// smoothing work on it.
#include <string>
#include <vector>

#include "models/shape/shape_model.h"

inline constexpr int MAX_MSE_POINTS = 5000;

// Entry i holds the shape model's index of the part model's point i.
extern int gMseVertexIds[MAX_MSE_POINTS];

class CMSEModel {
public:
    int npoints = 0;
    std::vector<ShapePoint> points;
    int npoly = 0;
    std::vector<ShapePolygon> polys;
    std::string partName;

    // Adds a shape model point index to the vertex-id table unless it is
    // there; raises when the table fills.
    void logVertex(int index);
    // The index's position in the vertex-id table; raises when it is absent.
    int convertVertex(int index) const;

    // Fills this model with one part of gShapeModel.
    void extractPart(int part);
    // Replaces gShapeModel with this model, as its single part.
    void store() const;
    // Moves the points so that their box is centred on the origin.
    void centre();
    // Scales one axis so that the points span `size` feet on it; an axis of
    // no extent is left alone.
    void scaleXToSize(float size);
    void scaleYToSize(float size);
    void scaleZToSize(float size);
    // Centres and scales to the extents of the binary model MODELS\name:
    // 1 when the engine can load that file, else 0 and nothing changed.
    int sizeToBinaryModel(const std::string& name);

private:
    void scaleAxisToSize(float ShapePoint::*axis, float size);
};
