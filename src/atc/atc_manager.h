#pragma once
// CATCManager: every ATC site of the running situation. Radios ask it for
// the site of a facility they tune, AI pilots for the site of an airport
// they use; a site lives while it has subscriptions or AI references and
// goes at the next update after it has neither.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CAirport;
class CATCSite;
class CComm;
class CRadio;
class CTuneToATC;
class CVehicle;
class CWorldObject;

class CATCManager : public CStreamableObject {
public:
    CATCManager();
    ~CATCManager() override;
    CATCManager(const CATCManager&) = delete;
    CATCManager& operator=(const CATCManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual void Resolve();

    // The site of the facility's airport; a centre facility's site has no
    // airport.
    CATCSite* FindOrCreateSite(const CComm& comm);
    // The airport's site, counted as used by one more AI pilot.
    CATCSite* FindOrCreateSiteForAirport(const CAirport& airport);
    void ReleaseSiteForAirport(CATCSite* site);
    void Update(float seconds);
    // One line a site: "<index>: <name>, <n> ai ref, <n> subs".
    std::string PrintSites() const;
    void ForgetObject(const CWorldObject* object);

    // Starts the automatic tuning of the radio unless one runs.
    void BeginTuneToATC(CRadio& radio, int32_t radioNumber);
    // Closes its window and drops the running tuning.
    void EndTuneToATC();
    CTuneToATC* GetTuner() const { return tuner.get(); }

    int32_t GetSiteCount() const { return static_cast<int32_t>(sites.size()); }
    CATCSite* GetSite(int32_t index) const;
    bool HasSite(const CATCSite* site) const;

private:
    CATCSite* MakeSite(const char* key, bool withAirport);

    std::vector<std::unique_ptr<CATCSite>> sites;
    std::unique_ptr<CTuneToATC> tuner;
};

// The manager of the running situation; null outside one.
extern CATCManager* gATCManager;
