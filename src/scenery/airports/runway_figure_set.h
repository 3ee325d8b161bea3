#pragma once
// The models of the runway designator figures, one set for the program,
// held by their four-character tags until the model manager takes them over.
#include <cstdint>

class StringList;

class CRunwayFigureSet {
public:
    static constexpr int kFigures = 14;
    CRunwayFigureSet() = default;
    CRunwayFigureSet(const CRunwayFigureSet&) = delete;
    CRunwayFigureSet& operator=(const CRunwayFigureSet&) = delete;
    ~CRunwayFigureSet() { Clear(); }

    // Loads "rwy0.bin" .. "rwy1b.bin" from MODELS; a missing model stays
    // empty and its figure is not drawn.
    void Load();
    void Clear();
    bool Empty() const;
    // The model of a tag, or null.
    int32_t* Find(const char* tag) const;

    static const char* const kTags[kFigures];
    static const char* const kFiles[kFigures];

private:
    int32_t* mModels[kFigures] = {};
};

extern CRunwayFigureSet gRunwayFigureSet;

// Draws a figure of the set with its corner at (x, z) of the current frame.
void drawRunwayFigure(const char* tag, double x, double z, int32_t translucency);
// Loads the set while it is empty and points the designator at it.
void LoadRunwayModels();
// The art files that a scene with runways needs, added to the list.
void AddArtFiles(StringList& files);
