#pragma once
// The receiver's VOR pages (type 7, group VOR) and NDB pages (type 8, group
// NDB): one station of the navigation database on two sub-pages each:
// identifier, name and frequency with the position (or, in the nearest
// view, the bearing and distance) on the first; the distance and, for a
// VOR, the magnetic variation on the second. The two are one page with the
// differences of its kind.
#include <cstdint>
#include <memory>
#include <string>

#include "gps/pages/gps_waypoint_page.h"
#include "scenery/database/record_arrays.h"

class CNavaid;

class CGPSPageNavaid : public CGPSWaypointPage {
public:
    ~CGPSPageNavaid() override;

    // The nearest station of the kind around the aircraft, else "SFO"
    // (VOR) or "SF" (NDB).
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int32_t GetPageType() const override { return pageType; }

    // Shows the station of an identifier (at a position when given); the
    // nearest page's view with nearest.
    void ShowNavaid(const char* ident, const SPosition* position, bool nearest);
    void ShowNavaidRecord(const CNavaid& navaid, bool nearest);
    void FindByIdent(const char* text, const SPosition* position) override;
    void FindByName(const char* text) override;

    bool HasWaypoint() const override { return activeNavaid != nullptr; }
    std::string GetWaypointIdent() const override;
    SPosition GetWaypointPosition() const override;
    const CNavaid* GetNavaid() const { return activeNavaid.get(); }

    // The texts the sub-pages show.
    std::string FrequencyText() const;
    std::string MagneticVariationText() const;
    bool IsVOR() const { return pageType == CKLN89GPSRadio::kPageVOR; }

protected:
    explicit CGPSPageNavaid(int32_t type);

    int32_t countByIdent(const char* ident) const override;
    int32_t directTo(const char* ident, const SPosition* position) override;
    void showMatch(int32_t index) override;

private:
    // Shows a record of the matches (null: none).
    void SetActiveNavaid(const SNavaidRecord* record, int32_t editedField);
    // Shows the selected match, else the first, else none.
    void showSelection();

    int32_t pageType;
    std::unique_ptr<CNavaid> activeNavaid;
    CNavaidRecordArray matches;
};

class CGPSPageVOR : public CGPSPageNavaid {
public:
    CGPSPageVOR() : CGPSPageNavaid(CKLN89GPSRadio::kPageVOR) { }
};

class CGPSPageNDB : public CGPSPageNavaid {
public:
    CGPSPageNDB() : CGPSPageNavaid(CKLN89GPSRadio::kPageNDB) { }
};
