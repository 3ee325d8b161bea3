#pragma once
// CEditObject: the body the user moves over the globe while editing scenery.
// It is a simulated object that is never drawn; the situation takes it as its
// user object, so it becomes the camera object and its cameras give the 3-D
// view. Everything the editor does "here" happens at its position.
#include "sim/body/simulated_object.h"

#include <functional>
#include <string>

// Latitude and longitude in arc-seconds of the start position: 37.6189° N,
// 122.375° W (longitudes above 648,000 are west).
inline constexpr double kEditObjectLatitude = 135428.0;
inline constexpr double kEditObjectLongitude = 855450.0;
// The edit object's own description, in the folder "world".
inline constexpr const char* kEditObjectFile = "editobj.svh";

class CEditObject : public CSimulatedObject {
public:
    // Reads "editobj.svh" of the folder "world" when there is one; without
    // it (or when it is unreadable) the object takes a mass of 1, a weight
    // of 32.174 and one editor camera. Either way it then stands at the
    // start position, hidden, as the user object, of type "edit".
    CEditObject();
    ~CEditObject() override;

    // Never drawn, also not from an outside camera.
    bool IsVisible() override { return false; }
    // After a read the cameras bit tells whether the object has cameras.
    int EndRead() override;
};

// Where a fault of the edit object's files is told, once a fault: the
// editor's error box in the program (unset: nothing is told).
extern std::function<void(const std::string& text)> gEditObjectErrorReport;

// Registers the factory pair (wobj, edit).
void installEditObject();
// Reads an object (the edit object, a placed scenery object) from a tagged
// stream as it reads itself from its file: false, with the fault in
// `fault`, when the stream is malformed.
bool readStreamObject(CStreamableObject& object, CStream& stream, std::string& fault);
