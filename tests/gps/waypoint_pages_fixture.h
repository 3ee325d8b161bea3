#pragma once
// A started KLN 89 over small navigation tables: airports with runways and
// communication facilities, VORs and NDBs, and a "state" table, written in
// a scratch folder that is the current folder; the airports the test names
// are also loaded into the navigation data's lists around the aircraft.
// The direct-to page is a stand-in that records what it is offered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gps/gps_text_grid.h"
#include "gps/kln89_fakes.h"
#include "gps/pages/gps_page_act.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_int_usr.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/pages/gps_page_nrst.h"
#include "gps/pages/gps_waypoint_page.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway_record.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"
#include "render/video/frame_buffer.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace waypoint_test {

// Arc-seconds of a position in degrees.
inline SPosition at(double latitudeDegrees, double longitudeDegrees, double altitude = 0.0)
{
    return SPosition(latitudeDegrees * 3600.0, longitudeDegrees * 3600.0, altitude);
}

// Airport record fields beyond the ones nav_tables fills.
constexpr int32_t kAirportName = 23;
constexpr int32_t kAirportNameWidth = 40;
constexpr int32_t kAirportState = 66;
constexpr int32_t kAirportType = 89;
constexpr int32_t kAirportOwnership = 113;
constexpr int32_t kAirportUsage = 117;
constexpr int32_t kAirportFuel = 186;
constexpr int32_t kAirportLighting = 238;
constexpr int32_t kNavaidVariation = 67;
constexpr int32_t kCommFrequencies = 48;

struct SRunwaySpec {
    const char* base;
    const char* reciprocal;
    int32_t length;
    int32_t surface;
};

struct SCommSpec {
    const char* name;
    int32_t type;
    std::vector<double> frequencies;
};

struct SAirportSpec {
    const char* key;
    const char* icao;
    const char* name;
    SPosition position;
    std::vector<SRunwaySpec> runways;
    std::vector<SCommSpec> comms;
    int32_t elevation = 0;
    const char* state = "";
};

// A direct-to page that notes what it is offered; an empty identifier
// clears it.
class CFakeDirectTo : public CGPSPage {
public:
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageDIRECTTO; }
    void SetWaypoint(const char* text, const SPosition* position) override
    {
        ident = text ? text : "";
        hasPosition = position != nullptr;
        ++(ident.empty() ? clears : offers);
    }
    std::string ident;
    bool hasPosition = false;
    int offers = 0;
    int clears = 0;
};

class CWaypointReceiver : public gps_test::CFixedVariationGPS {
public:
    explicit CWaypointReceiver(CVehicle* vehicle)
        : CFixedVariationGPS(0.0F, vehicle)
    {
        auto fake = std::make_unique<CFakeDirectTo>();
        directTo = fake.get();
        pages[CKLN89GPSRadio::kPageDIRECTTO - 1] = std::move(fake);
    }
    // On, started and navigating: every button reaches the pages.
    void start()
    {
        Initialize();
        SetCircuitState(1);
        StartUp();
        setState(kStateNAV);
    }
    CFakeDirectTo* directTo = nullptr;
};

// The text mode and blink phase all receivers share, put back.
struct SReceiverGlobals {
    SReceiverGlobals() = default;
    SReceiverGlobals(const SReceiverGlobals&) = delete;
    SReceiverGlobals& operator=(const SReceiverGlobals&) = delete;
    ~SReceiverGlobals()
    {
        CKLN89GPSRadio::setTextMode(textMode);
        CKLN89GPSRadio::setBlinkTimer(blink);
    }
    uint8_t textMode = CKLN89GPSRadio::getTextMode();
    float blink = CKLN89GPSRadio::getBlinkTimer();
};

class WaypointPagesTest : public ::testing::Test {
protected:
    static constexpr int32_t kFrameWidth = 400;
    static constexpr int32_t kFrameHeight = 120;

    // The pages are sized on a screen they fit in.
    void SetUp() override
    {
        gNavDataManager = &lists;
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = kFrameWidth - 1;
        gFrameBuffer.yMax = kFrameHeight - 1;
    }

    // The focus page as drawn at full size with its fields, cell by cell.
    void render(gps_test::CTextGrid& grid) const
    {
        grid.clear();
        gps->drawReceiver(0, 0);
    }
    // A page's own drawing, without its fields on top.
    static void drawPage(CGPSPage& page, gps_test::CTextGrid& grid)
    {
        grid.clear();
        page.Draw();
    }

    void addAirport(const SAirportSpec& spec)
    {
        CRecordBuilder record = nav_tables::airport(spec.key, "", spec.icao, spec.position.latitude,
                                                    spec.position.longitude.value(), spec.elevation);
        record.text(kAirportName, std::string(kAirportNameWidth, '\0')).text(kAirportName, spec.name);
        record.text(kAirportState, spec.state);
        airportRecords.push_back(record);
        int32_t number = 0;
        for (const SRunwaySpec& runway : spec.runways) {
            const std::string key = std::string(spec.key) + "R" + std::to_string(++number);
            const nav_tables::SEnd base { runway.base, spec.position.latitude, spec.position.longitude.value() };
            const nav_tables::SEnd reciprocal { runway.reciprocal, spec.position.latitude + 30.0,
                                                spec.position.longitude.value() };
            tables.add(tables.runways,
                       nav_tables::runway(spec.key, key, runway.length, 100, runway.surface, base, reciprocal));
        }
        for (const SCommSpec& comm : spec.comms) {
            const std::string key = std::string(spec.key) + "C" + std::to_string(++number);
            CRecordBuilder facility = nav_tables::comm(key, spec.key, comm.name, comm.type, 0.0,
                                                       spec.position.latitude, spec.position.longitude.value());
            for (size_t i = 0; i < comm.frequencies.size(); ++i)
                facility.f64(kCommFrequencies + 8 * static_cast<int32_t>(i), comm.frequencies[i]);
            tables.add(tables.comms, facility);
        }
    }
    // The last airport added, with changes to its record.
    CRecordBuilder& lastAirport() { return airportRecords.back(); }

    // A variation of 0 would be the magnetic model's, which the scratch
    // folder does not hold.
    void addNavaid(const char* key, const char* ident, int32_t type, double frequency, const SPosition& position,
                   double variation = 1.0)
    {
        CRecordBuilder record =
            nav_tables::navaid(key, ident, type, frequency, position.latitude, position.longitude.value());
        record.f64(kNavaidVariation, variation);
        tables.add(tables.navaids, record);
    }

    // A state's name under "US" and its code.
    void addState(const char* code, const char* name)
    {
        std::vector<uint8_t>& record = states.add();
        states.setText(record, "skey", std::string("US") + code);
        states.setText(record, "snam", name);
    }

    // The tables into the folder; the named airports and every navaid into
    // the lists of loaded facilities.
    void write(const std::vector<std::string>& loaded = {})
    {
        for (const CRecordBuilder& record : airportRecords) tables.add(tables.airports, record);
        tables.write(folder);
        if (!states.records.empty()) states.write(folder);
        for (const CRecordBuilder& record : airportRecords) {
            const auto airport = record.as<SAirportRecord>();
            CAirport probe;
            probe.SetFromRecord(airport);
            for (const std::string& key : loaded) {
                if (key == probe.GetKey().getText()) lists.GetAirports().add(new CAirport(airport));
            }
        }
        for (const auto& bytes : tables.navaids.records) {
            SNavaidRecord record;
            std::memcpy(record.bytes, bytes.data(), sizeof record.bytes);
            lists.GetNavaids().add(new CNavaid(record));
        }
    }

    void startAt(const SPosition& position)
    {
        vehicle.SetPosition(position);
        gps = std::make_unique<CWaypointReceiver>(&vehicle);
        gps->start();
    }

    CGPSPageAPT& apt() const { return dynamic_cast<CGPSPageAPT&>(*gps->getPage(CKLN89GPSRadio::kPageAPT)); }
    CGPSPageNavaid& vor() const { return dynamic_cast<CGPSPageNavaid&>(*gps->getPage(CKLN89GPSRadio::kPageVOR)); }
    CGPSPageNavaid& ndb() const { return dynamic_cast<CGPSPageNavaid&>(*gps->getPage(CKLN89GPSRadio::kPageNDB)); }
    CGPSPageACT& act() const { return dynamic_cast<CGPSPageACT&>(*gps->getPage(CKLN89GPSRadio::kPageACT)); }
    CGPSPageNRST& nrst() const { return dynamic_cast<CGPSPageNRST&>(*gps->getPage(CKLN89GPSRadio::kPageNRST)); }

    test_support::TempFolder folder;
    test_support::CurrentFolder current { folder.path() };
    test_support::MappedFrame frame { kFrameWidth, kFrameHeight, 32 };
    test_support::RestoredValue<FrameBufferDesc> savedBuffer { gFrameBuffer };
    SReceiverGlobals receiverGlobals;
    test_support::RestoredValue<CNavDataManager*> manager { gNavDataManager };
    CNavDataManager lists;
    nav_tables::STables tables;
    // Found by its key, the first field (records in key order).
    database_test::STable states { "STATE", "stat", { { "skey", 4, 7, 'C', "Key" }, { "snam", 11, 60, 'C', "Name" } },
                                   kStateRecordSize, {} };
    std::vector<CRecordBuilder> airportRecords;
    CVehicle vehicle;
    std::unique_ptr<CWaypointReceiver> gps;
};

// A single click of a mouse button on a field, as the page hears it.
inline SComponentEvent clickOn(CComponent& field, int32_t buttons)
{
    SComponentEvent event;
    event.Set(&field, kMouseClick, 0.0F, buttons, 0, 0, 1);
    return event;
}

} // namespace waypoint_test
