#pragma once
// CILS: one part of an instrument landing system (localizer 0x40, glide slope
// 0x80, markers and the rest), built from a record of table "ils" (130 bytes):
//
//    0  4  record prefix            78  8  latitude (arc-seconds)
//    4 10  key                      86  8  longitude (arc-seconds)
//   14 10  airport key              94  4  elevation (ft)
//   24 50  runway identifier        98  8  frequency (MHz)
//   74  4  type                    106 16  not read
//                                  122  8  range (nm)
//
// The localizer and the glide slope take their places from the runway they
// serve (table "runway"): the localizer beyond the far end, the glide slope
// beside the touchdown zone of the near end.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "scenery/navigation/navaid.h"

class CDatabase;

inline constexpr int32_t kILSLocalizer = 0x40;
inline constexpr int32_t kILSGlideSlope = 0x80;
// The marker beacons the audio panel lights its lamps for.
inline constexpr int32_t kILSInnerMarker = 0x200;
inline constexpr int32_t kILSMiddleMarker = 0x400;
inline constexpr int32_t kILSOuterMarker = 0x800;

class CILS : public CBasicNavaid {
public:
    CILS();
    explicit CILS(const SILSRecord& record, CDatabase* runwayTable = nullptr);
    CILS(const CILS& other) : CILS() { *this = other; }
    CILS& operator=(const CILS& other);
    ~CILS() override = default;

    CBasicNavaid* Clone() const override;
    bool IsValid() const override;
    // Height, distance and angle from the course: the status says whether the
    // signal is usable; true while the receiver is within 30 nm.
    bool Receive(double frequency, const SPosition& receiver) override;
    // Reads the record and places a localizer or glide slope by its runway.
    // The runway table is opened for the call unless the caller passes one it
    // holds open (the loader of a half tile opens it once for all its ILS);
    // a passed table is left open.
    virtual void SetFromRecord(const SILSRecord& record, CDatabase* runwayTable = nullptr);

    const VRKStr& GetAirportKey() const { return mAirportKey; }
    const VRKStr& GetRunwayIdentifier() const { return mRunwayIdentifier; }
    double GetGlideSlopeAngle() const { return mGlideSlopeAngle; }
    double GetCourse() const { return mCourse; }
    int32_t GetFlags() const { return mFlags; }
    void SetAirportKey(const VRKStr& key) { mAirportKey = key; }
    void SetRunwayIdentifier(const VRKStr& identifier) { mRunwayIdentifier = identifier; }
    void SetCourse(double course) { mCourse = course; }

private:
    void PlaceOnRunway(CDatabase& runwayTable);

    VRKStr mAirportKey;
    VRKStr mRunwayIdentifier;
    double mGlideSlopeAngle = 3.0;  // degrees
    double mCourse = 0.0;           // degrees true, near end towards far end
    int32_t mFlags = 0;             // bit 0 kept and copied
};

class CILSList : public DSTypedList<CILS> {
public:
    explicit CILSList(bool referenceList = false) : DSTypedList<CILS>(referenceList) {}
};
using CILSIter = DSTypedIterator<CILS>;

// The loaded ILS of the world navigation lists, as the runways see them: the
// lists install themselves here. Without a source the runways read table
// "ils" and keep their glide slopes to themselves.
class CILSSource {
public:
    virtual ~CILSSource() = default;
    // Appends copies of the loaded ILS of a runway end; returns how many.
    virtual int CollectILSOfRunway(const char* airportKey, const char* runwayIdentifier, CILSList& out) = 0;
    // A runway hands over its glide slope, placed at its touchdown point.
    virtual void StoreILS(const CILS& ils) = 0;
};
CILSSource* setILSSource(CILSSource* source);
CILSSource* getILSSource();
