#pragma once
// Runway and taxiway point lights: the light line (lights at equal spacing
// between two points of a runway's drawing frame, merged when they would
// overlap on the screen), its edge and centreline kinds, and the one light
// batch of the program that collects the lights of a frame by colour and
// draws each colour with its texture selected once.
//
// Frame coordinates are feet of the runway drawing frame (y = 0 on the
// surface); view positions are the renderer's view space in 1/256 ft.
#include <cstdint>

#include "foundation/math/vector.h"
#include "render/pipeline/engine_vertex.h"

class CRunway;

// Light colour codes (both values of a pair name the same colour).
inline constexpr int32_t kLightNone = 0;
inline constexpr int32_t kLightRed = 249;
inline constexpr int32_t kLightGreen = 250;
inline constexpr int32_t kLightYellow = 251;
inline constexpr int32_t kLightBlue = 252;
inline constexpr int32_t kLightWhite = 255;

// The colour code that the light bar and light point functions use when
// they are given none of their own (the renderer's current colour).
extern int32_t gCurrentLightColor;

struct SLightRecord {
    int32_t x = 0, y = 0, z = 0;  // view position, 1/256 ft
    int32_t color = 0;
    int32_t fog = 0;
    int32_t size = 0;        // pixels
    int32_t halfExtent = 0;  // view units
};

class CRunwayLightBatch {
public:
    // Tables in flush order.
    enum { kRed, kYellow, kGreen, kWhite, kBlue, kTables };
    static constexpr int kCapacity[kTables] = {75, 75, 75, 400, 200};

    void Reset();
    // Colour 0 adds nothing; a full table drops the light.
    void AddLight(int32_t x, int32_t y, int32_t z, int32_t size, int32_t color, int32_t fog, int32_t intensity);
    // Draws red, yellow, green, white, blue; the records stay until Reset.
    void Flush();

    int Count(int table) const { return mCount[table]; }
    const SLightRecord& Record(int table, int i) const { return mRecords[table][i]; }
    int Requested() const { return mRequested; }
    int Total() const { return mTotal; }

private:
    SLightRecord mRed[75], mYellow[75], mGreen[75], mWhite[400], mBlue[200];
    SLightRecord* mRecords[kTables] = {mRed, mYellow, mGreen, mWhite, mBlue};
    int mCount[kTables] = {};
    int mRequested = 0;
    int mTotal = 0;
};

extern CRunwayLightBatch gRunwayLightBatch;

// The batch table of a colour code; -1 for 0 (no light). Other codes raise
// "illegal runway light color".
int lightColorTable(int32_t color);
const char* lightTextureName(int32_t color);
// Selects a runway art texture by its file name through the texture cache;
// false without a cache. Each name keeps its own cache record.
bool selectRunwayTexture(const char* name);

// Steps along a segment of the current frame, culled when both ends lie
// outside one plane of the view volume; segments over 2000 ft step only
// over the part inside the view.
struct SLightStepper {
    void Init(const SVector& start, const SVector& end, double spacing);
    // The current light, then one step on; false when done.
    bool Next(SVector& frame, SIntVector& view, double& fraction);

    SVector start, step;
    double viewStart[3] = {}, viewStep[3] = {};
    int32_t steps = 1;
    double enter = 0.0, leave = 1.0;
    double current = 0.0, fractionStep = 1.0;
    bool culled = false;
    bool single = false;
    int32_t counter = 0;
};

class CLightLine {
public:
    CLightLine(const CRunway* runway, float x1, float z1, float x2, float z2, float spacing);
    virtual ~CLightLine() = default;

    virtual void Draw();
    virtual int32_t GetSize();
    virtual int32_t GetColor() { return color; }
    virtual bool IsVisibleFrom(float, float) { return true; }

    const CRunway* runway;
    float x1, z1, x2, z2;
    float spacing;
    int32_t fogStart = 0, fogEnd = 0;
    SVector lightPosition;
    int32_t viewPosition[3] = {};
    int32_t color = kLightWhite;
    // Used when the line has no runway, or to override the runway's.
    int32_t intensity = -1;
    CRunwayLightBatch* batch = &gRunwayLightBatch;

protected:
    int32_t Intensity() const;
    // Whether a light drawn `distance` pixels from the last one drawn would
    // merge with it: of one colour, nearer than their mean size.
    virtual bool Overlaps(double distance, int32_t size, int32_t color, int32_t lastSize, int32_t lastColor) const;
    // The intensity of the light at a frame point; below 0 it is not drawn.
    virtual int32_t IntensityAt(const SVector& frame) const;
    // The eye in the current frame, feet.
    static SVector Eye();
};

class CEdgeLight : public CLightLine {
public:
    CEdgeLight(const CRunway* runway, float x1, float z1, float x2, float z2, float spacing);
    int32_t GetColor() override;

    float cautionZoneLength;
};

class CCenterlineLights : public CLightLine {
public:
    using CLightLine::CLightLine;
    int32_t GetColor() override;
    bool IsVisibleFrom(float x, float z) override;
};

// The size in pixels of a light at view depth z (1/256 ft).
int32_t lightSize(int32_t viewDepth, int32_t intensity);
void drawLightPoint(CRunwayLightBatch& batch, double x, double y, double z, int32_t color, int32_t fog,
                    int32_t intensity);
void drawLightBar(double x1, double z1, double x2, double z2, double spacing, int32_t color, int32_t intensity,
                  int32_t fogStart, int32_t fogEnd, CRunwayLightBatch& batch);
void drawColoredLightBar(double x1, double z1, double x2, double z2, double spacing, int32_t intensity,
                         int32_t fogStart, int32_t fogEnd, CRunwayLightBatch& batch);
