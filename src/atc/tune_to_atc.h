#pragma once
// CTuneToATC: the user's automatic tuning of a com radio. The ATC window
// offers the services (the list depends on whether the airplane flies),
// then the nearest facilities offering the chosen one; the radio is tuned
// to the pick, or, for a centre, to the area the airplane is in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/objects/event_message.h"

class CComm;
class CCommList;
class CRadio;
class CVehicle;

class CTuneToATC : public CEventHandler {
public:
    enum EState : int32_t { kChooseService = 0, kChooseFacility = 1, kTune = 2, kFinished = 3 };

    CTuneToATC(CRadio& radio, int32_t radioNumber);
    ~CTuneToATC() override;
    CTuneToATC(const CTuneToATC&) = delete;
    CTuneToATC& operator=(const CTuneToATC&) = delete;

    void Update(CVehicle& vehicle);
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    bool IsDone() const { return done != 0; }
    int32_t GetState() const { return state; }
    int32_t GetService() const { return service; }
    CRadio& GetRadio() const { return radio; }
    // The found facilities (null before they are collected).
    const CCommList* GetFound() const { return found.get(); }

    // The nearest facilities offering the service from the list, at most
    // 9, nearest first; with the setting on, large airports take places
    // 7 to 9 (see the .cpp).
    static std::unique_ptr<CCommList> CollectNearest(
        const CCommList& source, int32_t service, const SPosition& from, bool forceLargeAirports);
    // The menu line of a facility: its airport's ICAO identifier, the FAA
    // one for "KZ", "Name Unknown" without either.
    static std::string MenuLine(const CComm& comm);

private:
    void OpenServiceMenu();
    void OpenFacilityMenu(CVehicle& vehicle);
    void Tune(CVehicle& vehicle);
    void CloseWindow();

    CComm* selected = nullptr;
    int32_t state = kChooseService;
    int32_t airborne = 0;
    int32_t service = 0;
    int32_t done = 0;
    CRadio& radio;
    int32_t radioNumber = 1;
    std::unique_ptr<CCommList> found;
};
