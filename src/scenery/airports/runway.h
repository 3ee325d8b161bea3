#pragma once
// CRunway: one runway of an airport with its two ends (CRunwayEndData, the
// base end and the reciprocal end): the survey data from table "runway"
// (runway_record.h), from a situation stream or from survey text, and the
// geometry derived from it by Prepare (direction vectors, touchdown points,
// glide path intercepts, a local bounding box, the ILS of each end).
//
// Runway frame: origin at an end's threshold centre at the runway's
// elevation, z along the runway towards the other end, x across (to the
// right, looking along z), y up; feet. The local box is kept in the base
// end's frame with x measured from the centreline.
#include <cstdint>
#include <memory>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/ils.h"
#include "scenery/database/record_arrays.h"

// What a runway needs of the airport that owns it; CAirport implements it.
class CRunwayOwner {
public:
    virtual ~CRunwayOwner() = default;
    // The airport's database key.
    virtual const VRKStr& GetKey() const = 0;
    // Feet.
    virtual double GetElevation() const = 0;
    // Pilot-controlled lighting level 0 to 3.
    virtual int32_t GetPilotLightingLevel() const = 0;
    // Whether the lights follow the pilot lighting level at all.
    virtual bool HasPilotControlledLighting() const { return false; }
};

// Marking types (survey text codes "NONE", "BSC", "BUOY", "NPI", "NRS",
// "NSTD", "PIR", "STOL").
enum ERunwayMarkings : int32_t {
    kMarkingsNone = 0,
    kMarkingsBasic = 1,
    kMarkingsBuoy = 2,
    kMarkingsNonPrecision = 4,
    kMarkingsNumbersOnly = 5,
    kMarkingsNonStandard = 6,
    kMarkingsPrecision = 7,
    kMarkingsSTOL = 8,
};

// Surface type bits.
inline constexpr int32_t kSurfaceConcrete = 0x1;
inline constexpr int32_t kSurfaceAsphalt = 0x2;
inline constexpr int32_t kSurfaceTurf = 0x4;
inline constexpr int32_t kSurfaceDirt = 0x8;
inline constexpr int32_t kSurfaceGravel = 0x10;
inline constexpr int32_t kSurfaceMetal = 0x20;
inline constexpr int32_t kSurfaceSand = 0x40;
inline constexpr int32_t kSurfaceMats = 0x80;
inline constexpr int32_t kSurfaceWater = 0x100;
inline constexpr int32_t kSurfaceGrooved = 0x40000000;
inline constexpr int32_t kSurfaceTreated = static_cast<int32_t>(0x80000000u);

// Lighting flag bits of an end.
inline constexpr int32_t kEndHasIndicatorValue = 0x01;
inline constexpr int32_t kEndThresholdLights = 0x02;
inline constexpr int32_t kEndCenterlineLights = 0x04;
inline constexpr int32_t kEndTouchdownLights = 0x08;

inline constexpr int32_t kMaxApproachLightSystems = 8;

// The marking paint of every runway.
inline constexpr const char* kRunwayPaintTexture = "white.raw";

class CRunwayEndData {
public:
    CRunwayEndData() = default;
    CRunwayEndData(const CRunwayEndData&) = delete;
    CRunwayEndData& operator=(const CRunwayEndData&) = delete;
    // Deletes the localizer and the glide slope.
    virtual ~CRunwayEndData() = default;

    void CopyFrom(const CRunwayEndData& other);
    // From a 96-byte end block of a runway record.
    void SetFromRecord(const uint8_t* block);
    // A glide path angle of 0 becomes 3 degrees; with a crossing height the
    // intercept is where the glide path through it meets the runway.
    void ComputeGlidePathIntercept();
    // (displaced threshold + 100) ft from the end along its true heading.
    virtual SPosition GetAimPoint() const;
    virtual SPosition GetTouchdownPosition() const { return touchdownPosition; }
    // Altitude of the position, the touchdown position and the ILS parts.
    virtual void SetElevation(double feet);
    // Length of the end's longest approach lighting system, ft (0 without).
    int32_t LongestApproachLights(bool forBounds, bool reciprocal) const;

    VRKStr identifier;
    double trueHeading = 0.0;      // degrees
    double magneticHeading = 0.0;  // degrees
    int32_t markings = kMarkingsNone;
    SPosition position;  // threshold centre (the runway end); altitude = runway elevation
    int32_t thresholdCrossingHeight = 0;  // ft
    int32_t displacedThreshold = 0;       // ft from the end to the landing threshold
    int32_t rvr = 0;  // 1 touchdown, 2 midfield, 4 rollout
    int32_t rvv = 0;
    int32_t lightingFlags = 0;
    int32_t numApproachLightSystems = 0;
    int32_t approachLightSystems[kMaxApproachLightSystems] = {};
    int32_t indicatorValue = 0;
    int32_t indicatorFlag = 0;      // the end has a visual glide slope indicator
    int32_t indicatorBoxCount = 0;
    int32_t indicatorSide = 0;      // 'L', 'R' or 'B'
    int32_t sequenceIndex = 0;      // sequenced flashers
    int32_t sequenceTimer = 0;
    SPosition touchdownPosition;
    std::unique_ptr<CILS> localizer;
    std::unique_ptr<CILS> glideSlope;
    float gsX = 0.0f;  // glide slope antenna across the runway from the threshold, ft
    float gsZ = 0.0f;  // and along it
    float glidePathIntercept = 0.0f;  // ft from the end
    float glidePathAngle = 3.0f;      // degrees
    int32_t projectedWidth = 0;       // pixels, this frame
};

class CRunway : public CStreamableObject {
public:
    explicit CRunway(CRunwayOwner* owner = nullptr);
    CRunway(CRunwayOwner* owner, const SRunwayRecord& record);
    CRunway(const CRunway&) = delete;
    CRunway& operator=(const CRunway&) = delete;
    ~CRunway() override = default;

    // Prepares the runway after it was read.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Writes only into a situation stream (tag levl).
    void WriteTags(CStream& stream) override;

    // One field from survey text; see runway_survey.cpp.
    virtual bool SetTextField(STag tag, const char* text);
    // True headings from one end position to the other.
    virtual void UpdateHeadings();
    virtual CRunway* Clone() const;
    virtual void SetAirport(CRunwayOwner* owner) { mOwner = owner; }
    virtual bool HasBothEnds() const;
    // Widens a south-west / north-east pair of positions over the runway and
    // its approach lights.
    virtual void ExtendBox(SPosition& southWest, SPosition& northEast) const;
    // Inside the runway's rectangle, edges included.
    virtual bool Contains(const SPosition& position) const;
    // Feet across and along the runway from an end, in that end's frame.
    virtual double GetLateralOffset(const SPosition& position, const CRunwayEndData& end) const;
    virtual double GetCenterlineOffset(const SPosition& position) const;
    virtual double GetLongitudinalOffset(const SPosition& position, const CRunwayEndData& end) const;
    virtual void GetPointFromEnd(SPosition& out, double lateral, double longitudinal, const CRunwayEndData& end) const;
    // The base end's vectors, negated for the reciprocal end. Any other end
    // raises "Illegal runway end".
    virtual SVector GetAlongVector(const CRunwayEndData& end) const;
    virtual SVector GetAcrossVector(const CRunwayEndData& end) const;
    virtual void SetFromRecord(const SRunwayRecord& record);
    virtual bool HasILS() const;
    // Glide path for an end without an intercept: the aim point by the length
    // available, and the crossing height of a 3-degree path through it.
    virtual void SetDefaultGlidePath(CRunwayEndData& end);

    void CopyFrom(const CRunway& other);
    // Derives everything from the stored data.
    void Prepare();
    // Finds the localizer and glide slope of an end (ILS source, else table "ils").
    void AttachILS(CRunwayEndData& end);
    void ComputeGlideSlopeOffsets(CRunwayEndData& end);
    void UpdateBounds();
    void SetElevation(double feet);

    // Lights of the runway (runway_end_lights.cpp), in the drawing frame of
    // an end: x from the left edge, z from the threshold, feet.
    void DrawThresholdLights(CRunwayEndData& end);
    void DrawTouchdownZoneLights(CRunwayEndData& end);
    void DrawEdgeLights();
    void DrawCenterlineLights();
    void DrawLightPoint(double x, double z, int32_t fog);
    void DrawFlasher(double x, double z);
    // Light intensity by the pilot lighting level (0: no lights); the
    // touchdown-zone lights have a table of their own.
    int32_t PilotIntensity(bool touchdownZone = false) const;
    // Fog along the runway at z ft from the base threshold.
    int32_t FogAlong(double z) const;

    // Drawing (runway_surface.cpp, runway_designator.cpp): pass 0 the
    // surface and markings, pass 1 the lights.
    void Draw(int pass);
    void DrawDesignator(CRunwayEndData& end);
    int32_t ProjectedSize(double size, double x, double z) const;
    // View-space depth range (ft) of the visible corners of a surface facet
    // in the current frame; 65535 when fewer than three are in front.
    int32_t DepthSpread(const double corners[4][2]) const;
    void DrawPaint(double x, double z, double w, double l);

    // Approach lights and glide slope indicators (runway_approach_lights.cpp).
    void DrawApproachLights(CRunwayEndData& end);
    void DrawIndicators(CRunwayEndData& end);
    void DrawFullApproachLights(CRunwayEndData& end);
    void DrawRedBarApproachLights(CRunwayEndData& end);
    void DrawMediumApproachLights(CRunwayEndData& end, int32_t code);
    void DrawFlashingApproachLights(CRunwayEndData& end);
    void DrawVASI(CRunwayEndData& end);
    void DrawVASI2(CRunwayEndData& end);
    void DrawVASI4(CRunwayEndData& end);
    void DrawVASI6(CRunwayEndData& end);
    void DrawVASI12(CRunwayEndData& end);
    void DrawVASI16(CRunwayEndData& end);
    void DrawVASIBox(CRunwayEndData& end, double x, double z, double angleOffset);
    void DrawThreeColorIndicator(CRunwayEndData& end);
    void DrawPulsatingIndicator(CRunwayEndData& end);
    void DrawPAPI(CRunwayEndData& end);
    void DrawIndicatorBox(double x, double z, int32_t color);
    void DrawIndicatorLight(int32_t intensity);

    CRunwayOwner* GetAirport() const { return mOwner; }
    CRunwayEndData& GetBaseEnd() { return mBaseEnd; }
    CRunwayEndData& GetReciprocalEnd() { return mReciprocalEnd; }
    const CRunwayEndData& GetBaseEnd() const { return mBaseEnd; }
    const CRunwayEndData& GetReciprocalEnd() const { return mReciprocalEnd; }

    // Local box in the base end's frame: x from, z from, x to, z to (ft).
    float localBox[4] = {};
    // Marking layout of the end being drawn.
    float figureGap = 20.0f;
    float stripeWidth = 0.0f, stripeGap = 0.0f, centerGap = 0.0f;
    float stripeBlockLength = 0.0f;
    float sideStripeSpacing = 0.0f;
    float edgeLightOffset = 0.0f;
    int32_t lightsOn = 1;
    VRKStr surfaceTexture{"runcmnt.raw"};
    int32_t surfaceColor = 0;  // red in the high byte, blue in the low byte
    int32_t boxFaceLayout[4] = {};  // lit face of an indicator box, 1/256 ft
    int32_t boxSize[3] = {};        // indicator box width, height, depth, 1/256 ft
    int32_t fogReciprocal = 0, fogBase = 0, fogCenter = 0;

    VRKStr airportKey;
    VRKStr runwayKey;
    float length = 0.0f;  // ft
    float width = 0.0f;   // ft
    SVector runwayVector;  // base end to reciprocal end, flat earth, ft
    int32_t surfaceType = 0;
    int32_t surfaceCondition = 0;  // 3 good, 2 fair, 1 poor, 0 unknown
    char pavementType = 0;
    int32_t pcn = 0;
    char subgradeStrength = 0;
    char tirePressure = 0;
    int32_t recordFlags = 0;  // bit 0 record byte 57, bit 1 record byte 58
    int32_t recordByte = 0;
    double elevation = 0.0;
    int32_t middleProjectedWidth = 0;
    int32_t lightIntensity = 65535;
    SVector acrossVector;
    SVector alongVector;
    float markingCursor = 0.0f;
    int32_t endFog = 0;  // fog level of the end being drawn
    bool papiLogged[2] = {false, false};  // a bad PAPI box count was logged, per end

private:
    bool CheckDrawable();
    bool BoxOutOfView(double x1, double z1, double x2, double z2) const;
    void DrawFarForm(int pass);
    void DrawNearForm(int pass);
    void DrawEnd(CRunwayEndData& end, int pass, bool reciprocal);
    int32_t FogInFrame(double z) const;
    void DrawSurface(int segments);
    void DrawMarkings(CRunwayEndData& end);
    void DrawSideStripes();
    void DrawDisplacedThresholdArrows(double displaced);
    void DrawChevron(double x, double tip);
    // Paint fade of a rectangle at z, w x l, scaled by the fog; 0 below 1024.
    int32_t PaintTranslucency(double z, double w, double l) const;

    bool drawingReciprocal = false;
    bool badSizeLogged = false;
    bool designatorLogged[2] = {false, false};
    void PrepareEnd(CRunwayEndData& end, const char* check);
    const CRunwayEndData& WhichEnd(const CRunwayEndData& end, int line, bool& reciprocal) const;

    CRunwayOwner* mOwner = nullptr;
    CRunwayEndData mBaseEnd;
    CRunwayEndData mReciprocalEnd;
};

// Surface type bits of one survey code ("ASPH", "GRVD"...); 0 when unknown.
int32_t runwaySurfaceCode(const char* code);
// Texture name and colour (red high byte, blue low byte) of a surface type.
void runwaySurfaceLook(int32_t surfaceType, const char*& texture, int32_t& color);
