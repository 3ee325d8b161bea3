#pragma once
// CGPSPageAPT: the receiver's airport pages (type 6, APT 1 to APT 5, group
// APT). One airport of the navigation database: identifier, name,
// elevation, state and type (APT 1), position and distance (APT 2), time
// zone, fuel and approach class (APT 3), the five longest runways two at a
// time (APT 4) and the communication frequencies three at a time (APT 5).
// A sixth sub-page of remark lines per airport is kept but never stepped
// to; the remarks still go into situation files.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gps/pages/gps_remarks.h"
#include "gps/pages/gps_waypoint_page.h"
#include "scenery/database/record_arrays.h"

class CAirport;
class CComm;

class CGPSPageAPT : public CGPSWaypointPage {
public:
    static constexpr int32_t kRunwayLines = 5;
    static constexpr int32_t kRemarkPage = 6;

    struct SRunwayLine {
        std::string lighting;
        std::string surface;
        float length = 0.0F;  // feet
        std::string designator;
    };
    struct SFrequency {
        std::string label;
        float megahertz = 0.0F;
    };

    CGPSPageAPT();
    ~CGPSPageAPT() override;

    // The nearest airport around the aircraft, else "KSFO".
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageAPT; }
    // Runways and frequencies scroll within APT 4 and APT 5.
    void NextPage() override;
    void PreviousPage() override;
    void UpdateFields() override;
    // 'bk89': the remark list.
    int ReadTag(STag tag, CStream& stream) override;
    // Into situations only: the remark list.
    void WriteTags(CStream& stream) override;

    // Shows the airport of an identifier (at a position when given); the
    // nearest page's view with nearestView.
    void ShowAirport(const char* ident, const SPosition* position, bool nearest);
    void ShowAirportRecord(const CAirport& airport, bool nearest);
    void FindByIdent(const char* text, const SPosition* position) override;
    void FindByName(const char* text) override;

    bool HasWaypoint() const override { return activeAirport != nullptr; }
    std::string GetWaypointIdent() const override;
    SPosition GetWaypointPosition() const override;
    const CAirport* GetAirport() const { return activeAirport.get(); }

    // The texts as the sub-pages show them.
    const std::string& GetStateText() const { return stateText; }
    const std::string& GetTypeText() const { return typeText; }
    const std::string& GetFuelText() const { return fuelText; }
    const std::string& GetApproachText() const { return approachText; }
    int32_t GetRunwayCount() const { return runwayCount; }
    const SRunwayLine& GetRunwayLine(int32_t index) const { return runwayLines[static_cast<size_t>(index)]; }
    int32_t GetRunwayScroll() const { return runwayScroll; }
    int32_t GetFrequencyCount() const { return static_cast<int32_t>(frequencies.size()); }
    const std::vector<SFrequency>& GetFrequencies() const { return frequencies; }
    int32_t GetFrequencyScroll() const { return frequencyScroll; }
    // The elevation in the receiver's altitude unit, moved to a multiple of
    // 10; "UTC%03d(%03dDT)" of a longitude in degrees (east positive).
    static int32_t RoundedElevation(double elevationFeet, float altitudeFactor);
    static std::string TimeZoneText(double longitudeDegrees);
    // The airport's texts from its codes.
    static std::string TypeTextOf(const CAirport& airport);
    static std::string FuelTextOf(const CAirport& airport);
    static std::string ApproachTextOf(const CAirport& airport);
    static std::string LightingTextOf(const CAirport& airport);
    static std::string SurfaceTextOf(int32_t surfaceBits);
    static std::string StateTextOf(const CAirport& airport);

    CRemarkDataList& GetRemarks() { return remarks; }
    const CRemarkDataList& GetRemarks() const { return remarks; }
    // Keeps the remark fields' lines for the airport shown; fills the fields
    // with an airport's lines.
    void SaveRemarks();
    void LoadRemarks(const std::string& ident);

    std::array<CGPSAlphaNumSpaceHyphenField, CRemarkData::kLineCount> remarkFields;

protected:
    int32_t countByIdent(const char* ident) const override;
    int32_t directTo(const char* ident, const SPosition* position) override;
    void showMatch(int32_t index) override;
    void enableActiveFields() override;

private:
    // Shows a record of the matches (null: none); editedField says which
    // field the look-up came from.
    void SetActiveAirport(const SAirportRecord* record, int32_t editedField);
    void buildRunwayLines();
    void buildFrequencies();
    void drawElevation();
    void drawRunway(int32_t row, const SRunwayLine& line);
    void drawSubPage();

    std::string stateText;
    std::string typeText;
    std::string fuelText;
    std::string approachText;
    std::array<SRunwayLine, kRunwayLines> runwayLines;
    int32_t runwayScroll = 0;
    int32_t runwayCount = 0;
    int32_t frequencyScroll = 0;
    std::vector<SFrequency> frequencies;
    std::unique_ptr<CAirport> activeAirport;
    CAirportRecordArray matches;
    int32_t previousPageNumber = 1;
    CRemarkDataList remarks;
    bool remarkFieldsAdded = false;
};
