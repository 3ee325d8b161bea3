#pragma once
// The propeller an engine drives (owned), the direction it turns and the
// model part that shows it: the file items, the forwarding to the propeller
// and its frame update that the piston engine and the turboprop share. Every
// question gives 0 without a propeller.
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

class CPropeller;
class CStream;
class CVehicle;
class StringList;

class CPropellerMount {
public:
    CPropellerMount() = default;
    ~CPropellerMount();
    CPropellerMount(const CPropellerMount&) = delete;
    CPropellerMount& operator=(const CPropellerMount&) = delete;

    CPropeller* Get() const { return propeller; }
    // 'prop' (created on first use), 'spin' and 'pnam'; false for other tags.
    bool ReadTag(uint32_t tag, CStream& stream, const char* source);
    // 'prop' when there is one, then 'spin' and 'pnam'.
    void WriteTags(CStream& stream);
    // The propeller deeply.
    void CopyFrom(const CPropellerMount& other);
    void SetVehicle(CVehicle* vehicle);
    void AddFiles(StringList& files);
    void AddFilesPass2(StringList& files);
    void AddFilesPass3(StringList& files);
    void AttachToModel();
    // After reading: the turning direction and part name handed over.
    void Prepare();
    // The propeller's picture for a shaft at rpm.
    void Animate(double dt, double rpm);
    // One step of the propeller in the engine's air.
    void Update(double dt, double rpm, double density, const SVector& wind);

    double GetTorque() const;
    double GetThrust() const;
    double GetStaticThrust() const;
    double GetBladeAngleOfAttack() const;
    double GetLever() const;
    double GetValue() const;
    void SetLever(double x);
    void SetDeice(int on);
    void SetFeather(int on);
    void SetIcing(int on);

private:
    CPropeller* propeller = nullptr;
    int32_t rotation = -1;
    VRKStr partName{"prop"};
};
