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

// An engine of the given base that drives a propeller through its mount: the
// forwarding the piston engine and the turboprop share.
template <class Base>
class TPropellerEngine : public Base {
public:
    using Base::Base;

    void SetVehicle(CVehicle* vehicle) override
    {
        Base::SetVehicle(vehicle);
        mount.SetVehicle(vehicle);
    }
    void AddFiles(StringList& files) override
    {
        Base::AddFiles(files);
        mount.AddFiles(files);
    }
    void AddFilesPass2(StringList& files) override { mount.AddFilesPass2(files); }
    void AddFilesPass3(StringList& files) override { mount.AddFilesPass3(files); }
    void AttachToModel() override { mount.AttachToModel(); }
    double GetStaticThrust() override { return mount.GetStaticThrust(); }
    double GetPropellerLever() override { return mount.GetLever(); }
    void SetPropellerLever(double x) override { mount.SetLever(x); }
    void SetDeice(int on) override { mount.SetDeice(on); }
    void SetFeather(int on) override { mount.SetFeather(on); }
    void SetIcing(int on) override
    {
        Base::SetIcing(on);
        mount.SetIcing(on);
    }

    void Animate() override
    {
        Base::Animate();
        if (!mount.Get()) return;
        this->FollowLoFidelityVehicle();
        mount.Animate(this->timeStep, this->rpm);
    }

    virtual double GetBladeAngleOfAttack() { return mount.GetBladeAngleOfAttack(); }
    virtual double GetPropellerValue() { return mount.GetValue(); }
    CPropeller* GetPropeller() const { return mount.Get(); }

protected:
    CPropellerMount mount; // the propeller with its direction and part name
};
