#pragma once
// The shape editor's model as the scenery code's working model: the vertex
// and face tables are copies of gShapeModel's, read again whenever the shape
// model changed behind them, and handed back to it around each reducer call.
#include <vector>

#include "models/shape/shape_model.h"
#include "scenery/polygons/shape_work_model.h"

class CShapeModelWork : public CShapeWorkModel {
public:
    std::vector<SShapeVertex>& Vertices() override;
    std::vector<SShapeFace>& Faces() override;
    void ComputePlane(SShapeFace& face) override;
    // Runs the vertex reducer on the tables (tolerance, no normal checks).
    void ReduceVertices(float tolerance, bool nonInteractive) override;
    // Runs the full polygon reducer on the tables.
    void MergePolygons(bool nonInteractive) override;

private:
    // Reads gShapeModel again unless the copies still match what was last
    // exchanged with it (the caller may have changed the copies since).
    void refresh();
    void copyOut();
    void copyIn();
    bool modelChanged() const;

    std::vector<SShapeVertex> mVertices;
    std::vector<SShapeFace> mFaces;
    // Each face's polygon as it was read out: part, colours and corner
    // texture coordinates that the face tables do not carry.
    std::vector<ShapePolygon> mPolygons;
    // The tables as last exchanged, to see changes made to gShapeModel.
    std::vector<ShapePoint> mSeenPoints;
    std::vector<std::vector<int>> mSeenCorners;
    bool mRead = false;
};

// Sets gShapeWorkModel to the program's adapter.
void installShapeWorkModel();
