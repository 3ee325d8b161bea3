#pragma once
// The shape editor's point and polygon commands: text dialogues that add,
// list and delete polygons, choose the current part, and move or re-align
// the whole of gShapeModel.
#include <string>
#include <vector>

// Appends a flat quad a, b, c, d (or d, c, b, a) in the current part and
// colour; false (nothing added) when the polygon table is full.
bool addQuad(int a, int b, int c, int d);
bool addQuadReversed(int a, int b, int c, int d);

void addPolygonFromList();
void listPolygons();
void listParts();
void deletePolygonPrompt();
void deletePolygonRange();
void selectPart();
void sweepPoints();
void makeBox();
void biasModel();
void shiftModel();
// Turns the model by the angles (1/65536 turn) rounded to quarter turns.
void realignModel(int pitch, int bank, int heading);
// "Point to delete : ": removes an unused point.
void deletePointPrompt();

// "Model is full.  Hit a key..." unless `points` more points and `polygons`
// more polygons fit; true when they fit.
bool shapeRoomFor(int points, int polygons);
// Up to `most` integers separated by commas, as "%d,%d,..." reads them.
std::vector<int> readIntList(const std::string& text, int most);
// Up to `most` numbers separated by commas, as "%f,%f,..." reads them.
std::vector<float> readFloatList(const std::string& text, int most);
