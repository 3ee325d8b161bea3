#pragma once
// The direct-to page (type 19), the duplicate identifier page (its type is
// that of the page it was called from) and the message page (type 21).
//
// The direct-to page takes an identifier, finds it as an airport, a VOR or
// an NDB and hands it to that waypoint page to confirm; an empty entry
// goes back to the flight plan, or to no navigation without one. An
// identifier shared by several records goes through the duplicate page,
// which lists them for the pilot to pick one.
#include <cstdint>
#include <string>
#include <vector>

#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"
#include "scenery/database/record_arrays.h"

class CGPSPageDIRECTTO : public CGPSPage {
public:
    static constexpr float kNoSuchSeconds = 4.0F;

    CGPSPageDIRECTTO();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageDIRECTTO; }

    // The identifier offered, and where its waypoint lies (none: null).
    void SetWaypoint(const char* ident, const SPosition* position) override;
    void ClearIdent();
    bool IsIdentEdited() const { return identEdited != 0; }
    // While the "NoSuch"/"Wpt" box shows.
    bool IsNoSuchShown() const { return noSuchTime < noSuchDuration; }

    CGPSAlphaNumSpaceField identField;

private:
    void enter();

    SPosition presetPosition;
    int32_t hasPresetPosition = 0;
    int32_t identEdited = 0;
    float noSuchDuration = kNoSuchSeconds;
    float noSuchTime = kNoSuchSeconds;
    bool fieldsAdded = false;
};

// One duplicate: the identifier and the first five characters of the name.
struct SGPSDuplicate {
    std::string ident;
    std::string name;
};

class CGPSPageDUP : public CGPSPage {
public:
    static constexpr float kDupBoxSeconds = 5.0F;
    static constexpr int32_t kRows = 3;
    enum EDuplicateType : int32_t { kAirports = 0, kVORs = 1, kNDBs = 2 };

    CGPSPageDUP();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    // The page it was called from.
    int32_t GetPageType() const override { return returnPageType; }

    // The records of an identifier for a waypoint page type (6 airports, 7
    // VORs, 8 NDBs); an empty identifier or another type lists nothing.
    void Fill(const char* identifier, int32_t pageType);
    // The index-th duplicate (from 0) on its waypoint page; outside the
    // list nothing happens.
    void SelectDuplicate(int32_t index);

    int32_t GetTopIndex() const { return topIndex; }
    int32_t GetDataCount() const { return dataCount; }
    const std::vector<SGPSDuplicate>& GetDuplicates() const { return duplicates; }
    bool IsDupBoxShown() const { return dupBoxTime < dupBoxDuration; }

    CGPSBlinkField rowFields[kRows];

private:
    CAirportRecordArray drAirport;
    CNavaidRecordArray navaidRecords;
    int32_t topIndex = 0;
    int32_t dataCount = 0;
    int32_t dupType = kAirports;
    std::string dupIdent;
    std::vector<SGPSDuplicate> duplicates;
    float dupBoxTime = kDupBoxSeconds;
    float dupBoxDuration = kDupBoxSeconds;
    bool fieldsAdded = false;
};

// A message the receiver could show: four texts, the second the message.
struct SGPSMessage {
    std::string texts[4];
};

class CGPSPageMSG : public CGPSPage {
public:
    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    void HandleButton(int32_t* code) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageMSG; }
    // Takes a message and keeps nothing of it: the list stays empty.
    void AddMessage(const SGPSMessage& message);
    bool HasMessages() const { return false; }

private:
    int32_t selectedIndex = -1;
};
