#pragma once
// The shape editor's reducers and welders: they make the program's shape
// model smaller without changing its look. The vertex reducer merges points
// that lie within a tolerance of each other, the polygon reducer merges
// coplanar triangle pairs into quads, and the building blocks below tidy the
// tables after them. All work in place on gShapeModel.
#include "models/shape/shape_model.h"

// The reducers' pass counters: vertex reducer, polygon reducer.
inline constexpr int kVertexPasses = 0;
inline constexpr int kPolygonPasses = 1;

// mode > 0 asks for the settings (the tolerance serving as the default) and
// waits after the result; mode 0 takes the arguments and shows the result;
// mode < 0 takes them and shows nothing. Normals are compared when the angle
// tolerance (degrees) is not negative.
void vertexReducer(float tolerance, float angleTolerance, int mode);
// "Enter 1 for full pass or 2 for single pass [1] : ".
void polygonReducerMenu();
// mode >= 1 asks for the tolerance and the part rule; mode 0 takes 8.5
// degrees with parts ignored and shows the result; mode < 0 is silent.
void polygonReducerFull(int mode);
void polygonReducerSingle(int mode);
// The full pass without prompts; display < 0 silent, 0 shows the result,
// > 0 shows it and waits.
void mergeCoplanarTriangles(float toleranceDegrees, bool respectParts, int display);

// Building blocks.
void removeUnusedVertices();
void removeDegenerateTriangles();
void removeDuplicatePolygons(bool respectParts);
void removeRepeatedCorners();
// Two triangles sharing an edge become one quad in a; true when merged.
bool mergeTriangles(int a, int b);
// Triangles or quads sharing an edge become one polygon in a; true when
// merged.
bool mergePolygonPair(int a, int b);
bool sharesTwoPoints(const ShapePolygon& a, const ShapePolygon& b);
// Whether the two are drawn with the same texture (names compared as the art
// folder finds them, ignoring case), or both without one.
bool drawnWithSameTexture(const ShapePolygon& a, const ShapePolygon& b);
bool sameNormal(const ShapePolygon& a, const ShapePolygon& b, float scale, int tolerance);
// Deletes one polygon; the later ones move down a slot.
void deleteShapePolygon(int index);
// The angle at corner k of the polygon in degrees, and the sum over its
// corners.
double cornerAngle(const ShapePolygon& polygon, int k);
double angleSum(const ShapePolygon& polygon);
