#pragma once
// CPropeller: turns an engine's shaft speed into thrust and a reaction torque
// with one blade element at the blade tip. Around that model it keeps the
// blade angle (lever between minimum and maximum, a direct command,
// feathering), P-factor, ice on the blades and the propeller's picture (a
// spinning part of the vehicle's model, or above a speed a shaded disc of
// blurred blades and a model of its own).
//
// Units: feet, seconds, slug/ft³, radians inside (degrees in some file
// items), RPM; thrust in pounds, torque in foot-pounds.
#include <cstdint>
#include <vector>

#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "render/images/texture_record.h"
#include "sim/label_value.h"

class CModelManagerInterface;
class CTable;
class StringList;

// Radians to degrees on writing, degrees to radians on reading.
inline constexpr double kRadiansToDegrees = 57.295779513082195;
inline constexpr double kDegreesToRadians = 0.017453292519943334;

// One corner of the blurred disc: position in 1/256 ft, shade and texture
// coordinates in 16.16.
struct SDiscVertex {
    int32_t x = 0, y = 0, z = 0;
    int32_t shade = 0;
    int32_t u = 0, v = 0;
};
using SDiscQuad = std::vector<SDiscVertex>;

class CPropeller : public CStreamableObject {
public:
    CPropeller();
    ~CPropeller() override;
    CPropeller(const CPropeller&) = delete;
    CPropeller& operator=(const CPropeller&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    // Only into vehicle streams ('sveh').
    void WriteTags(CStream& stream) override;
    virtual void Animate();
    virtual void AttachToModel();
    virtual void CopyFrom(const CPropeller& other);
    virtual void AddArtFiles(StringList& files);
    virtual void AddFilesPass2(StringList& files);
    virtual void AddFilesPass3(StringList& files);
    virtual CPropeller* Clone() const;
    // The vehicle's model that carries the propeller part (not owned).
    virtual void SetModelManager(CModelManagerInterface* manager);
    virtual void Update();
    // After reading; raises when a coefficient table is missing.
    virtual void Prepare();
    virtual void PrintDebug(int* x, int* y);
    virtual double GetThrust();
    virtual double GetTorque();
    virtual SVector GetThrustVector();
    virtual SVector GetTorqueVector();
    virtual double ThrustAtAxialWind();
    virtual double GetBladeAngleOfAttack();
    virtual double GetBladeAngle();
    virtual double GetZero();
    virtual double GetControl();
    virtual void SetControlFraction(double fraction);
    virtual void SetRotationSign(int sign);
    virtual void SetName(const VRKStr& partName);
    virtual void SetBladeAngleCommand(double radians);
    virtual void EnablePFactor(int on);
    virtual void SetChord(double feet);
    virtual void SetMinBladeAngle(double radians);
    virtual void SetMaxBladeAngle(double radians);
    virtual void SetTorqueFactor(double factor);
    virtual void SetThrustFactor(double factor);
    virtual void SetTimeStep(double dt);
    virtual void SetRPM(double value);
    virtual void SetDensity(double value);
    virtual void SetRelativeWind(const SVector& wind);
    virtual void SetThrustAxis(const SVector& axis);
    virtual void SetIcing(int on);
    virtual void SetDeice(int on);
    virtual void SetFeather(int on);
    virtual int Draw();
    virtual void DrawDisc();
    // Thrust and torque of the blade element at the axial speed V (ft/s).
    virtual void ComputeBladeElement(double rpm, double axialSpeed, double density, double& thrustOut,
        double& torqueOut);
    virtual void ComputeForces(double rpm, double axialSpeed, double density);
    virtual int ApplyControl(int direct);
    virtual int DrawModel(void* a, void* b);

    // The blurred disc's quads as DrawDisc draws them (none for a blade count
    // outside 1 … 16).
    std::vector<SDiscQuad> BuildDisc() const;

    int32_t GetBladeCount() const { return bladeCount; }
    int32_t GetRotationAngle() const { return rotationAngle; }
    double GetIce() const { return ice; }
    void SetIce(double value) { ice = value; }
    void SetBladeAngle(double radians) { bladeAngle = radians; }
    const VRKStr& GetName() const { return name; }
    int GetLeverControl() const { return leverControl; }
    int IsPFactorEnabled() const { return pFactorEnabled; }
    int IsTorqueEnabled() const { return torqueEnabled; }
    CTable* GetLiftTable() const { return liftTable; }
    CModelManagerInterface* GetOwnModel() const { return modelManager; }
    int GetDrawn() const { return drawn; }

private:
    void ReadTable(CTable*& table, CStream& stream);
    void ReadPropellerFile(const VRKStr& fileName);
    void PostNaN(double value, const char* text);
    void DeleteOwned();

    int32_t bladeCount = 2;
    int32_t clockwise = 1;
    double chord = 0.0;
    double diameter = 0.0;
    VRKStr name;
    VRKStr propFile;
    double pFactorScale = 0.0;
    int32_t pFactorEnabled = 1;
    int32_t torqueEnabled = 1;
    CModelManagerInterface* modelManager = nullptr; // owned
    int32_t drawn = 0;
    double minBladeAngle = 0.0;
    double maxBladeAngle = 0.0;
    CTable* liftTable = nullptr;  // owned
    CTable* dragTable = nullptr;  // owned
    CTable* rotationalInterferenceTable = nullptr; // owned
    CTable* interferenceRatioTable = nullptr;      // owned
    double control = 0.0;
    int32_t rotationAngle = 0; // 1/65536 turn
    double bladeAngle = 0.0;
    double radius = 0.0;
    double thrust = 0.0;
    double torque = 0.0;
    double bladeAngleOfAttack = 0.0;
    SVector thrustVector;
    SVector torqueVector;
    int32_t interferenceMode = 0;
    double thrustFactor = 0.0;
    double torqueFactor = 0.0;
    double timeStep = 0.0;
    double rpm = 0.0;
    double density = 0.0;
    SVector relativeWind;
    CModelManagerInterface* vehicleModel = nullptr; // not owned
    int32_t deice = 0;
    int32_t icing = 0;
    double ice = 0.0;
    double iceRate = 0.0; // per second
    double iceDrag = 0.0;
    int32_t feather = 0;
    int32_t leverControl = 1;
    SVector thrustAxis{0.0, 0.0, 1.0};
    SLabelValue iceWarning;
    int32_t lastIcePercent = 0;
    // The blurred disc's texture, selected again each time it is drawn.
    CTextureRecord discTexture;
};
