#pragma once
// CPolygonCounter: how many polygons each part of the scene cost in the
// frame. A step pushes the renderer's running polygon count when it begins
// and adds what was drawn since to its own counter when it ends; the steps
// nest, hence the stack. The renderer owns the name gPolygonCounter for its
// running count, so the scene's counter is gScenePolygonCounter.
#include <cstdint>

class CPolygonCounter {
 public:
  static constexpr int kStackSize = 50;

  // The seven counters to 0; the stack stays as it is.
  void Reset();
  // Pushes the renderer's current count ("stackPtr < 50" guards the push).
  void Begin();
  void EndAirports() { End(airportPolygons); }
  void EndDetailTiles() { End(detailPolygons); }
  void EndClouds() { End(cloudPolygons); }
  void EndSky() { End(skyPolygons); }
  void EndObjects() { End(objectPolygons); }
  void EndGround() { End(groundPolygons); }
  void EndEffects() { End(effectPolygons); }

  int Depth() const { return stackPtr + 1; }

  int32_t airportPolygons = 0;
  int32_t detailPolygons = 0;
  int32_t cloudPolygons = 0;
  int32_t skyPolygons = 0;
  int32_t objectPolygons = 0;
  int32_t groundPolygons = 0;
  int32_t effectPolygons = 0;

 private:
  // Pops the saved count ("stackPtr >= 0") and adds the growth since.
  void End(int32_t& counter);

  int32_t stack[kStackSize] = {};
  int32_t stackPtr = -1;  // index of the top entry
};

extern CPolygonCounter gScenePolygonCounter;

// Begin on construction and the chosen End on destruction, so that a step
// that throws leaves no entry behind on the stack.
class CPolygonCount {
 public:
  using EndFunction = void (CPolygonCounter::*)();
  explicit CPolygonCount(EndFunction end) : mEnd(end) { gScenePolygonCounter.Begin(); }
  ~CPolygonCount() { (gScenePolygonCounter.*mEnd)(); }
  CPolygonCount(const CPolygonCount&) = delete;
  CPolygonCount& operator=(const CPolygonCount&) = delete;

 private:
  EndFunction mEnd;
};
