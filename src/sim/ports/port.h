#pragma once
// The pitot and static ports of an aircraft: each CPort senses the static
// pressure plus the share of the dynamic pressure that the local airflow rams
// into its opening, less what ice blocks; a port 95 % iced stops working. The
// vehicle's CPortManager (its stream item 'psys') holds them in groups and
// answers the pressure instruments with the highest pressure of the working
// ports of a group.
//
// Pressures psf, density slug/ft³, velocities ft/s, positions feet in body axes.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "sim/label_value.h"

enum EPortType : int32_t { kPortUnknown = 0, kPortPitot = 1, kPortStatic = 2 };
inline constexpr double kInchOfMercury = 70.72135785007072; // psf
inline constexpr double kPortBlockedIce = 0.95;

class CPort : public CStreamableObject {
public:
    CPort();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CPort* Clone() const;
    virtual void UpdateIce(double dt);
    virtual void Idle() { }
    virtual void MakePitot() { type = kPortPitot; }
    virtual void MakeStatic() { type = kPortStatic; }
    virtual int32_t GetType() const { return type; }
    virtual bool IsStatic() const { return type == kPortStatic; }
    virtual bool IsPitot() const { return type == kPortPitot; }
    virtual int SetHeater(int on) { return heater = on != 0; }
    virtual int GetHeater() const { return heater; }
    virtual int SetEnabled(int on) { return enabled = on != 0; }
    virtual int IsEnabled() const { return enabled; }
    virtual void UpdatePressure(double staticPressure, double density, const SVector& velocity,
            const SVector& angularVelocity);
    virtual bool IsWorking() const { return CanSense() && !unreadable; }
    virtual bool IsBlocked() const { return !IsWorking(); }
    virtual int SetIcing(int state);

    int32_t type = kPortUnknown;
    SVector position;
    int32_t heater = 0;
    double ice = 0.0;     // 0 clear .. 1 blocked
    float iceTime = 10.0f; // s from clear to blocked
    int32_t enabled = 1;
    int32_t group = 0;
    float pressure = 2116.2f; // psf, sensed
    SVector direction;
    int32_t icing = 0;
    int32_t alternateSource = 0;
    int32_t iceProof = 0;
    SLabelValue iceWarning;
    int32_t lastAnnounced = 0;
    // The last pressure sensed was not finite: it was not stored, and the
    // port counts as not working until a finite one comes.
    bool unreadable = false;

protected:
    // Enabled and not blocked by ice: the port takes in the pressure.
    bool CanSense() const { return enabled && (iceProof || ice < kPortBlockedIce); }
};

class CPortList : public DSTypedList<CPort> {
public:
    CPortList() : DSTypedList(false) { }
};
using CPortIter = DSTypedIterator<CPort>;

class CPortManager : public CStreamableObject {
public:
    CPortManager() = default;
    ~CPortManager() override;
    CPortManager(const CPortManager&) = delete;
    CPortManager& operator=(const CPortManager&) = delete;

    void BeginRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CPortManager* Clone() const;
    virtual CPort* AddPort(CPort* port);
    virtual void UpdateIce(double dt);
    virtual void Idle();
    virtual int SetHeater(int32_t n, int on);
    virtual int GetHeater(int32_t n);
    virtual int SetEnabled(int32_t n, int on);
    virtual int IsEnabled(int32_t n);
    virtual void SetIceTime(float seconds);
    virtual void UpdatePressure(double staticPressure, double density, const SVector& velocity,
            const SVector& angularVelocity);
    virtual void SetIcing(int state);
    virtual float GetPitotPressure(int32_t group);
    virtual float GetStaticPressure(int32_t group);
    virtual bool HasStatic(int32_t group);
    virtual bool HasPitot(int32_t group);
    virtual void PrintDebug(int& x, int& y);

    const CPortList* GetPorts() const { return ports; }
    int32_t GetIcingState() const { return icingState; }

private:
    // The n-th port (from 1) after the checks, null when they fail.
    CPort* PortAt(int32_t n);
    // The highest pressure of the working ports of a type in a group (0 for
    // none), and whether there was one.
    bool Highest(int32_t group, int32_t portType, float& pressure);

    CPortList* ports = nullptr;
    int32_t icingState = 0;
    // The port a situation stream's next 'port' updates.
    int32_t situationCursor = 0;
};
