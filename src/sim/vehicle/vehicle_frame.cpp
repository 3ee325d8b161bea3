// CVehicle: what it adds to the frame of a simulated object: replay and
// recording, the black-box log rows, take-off and landing events, the
// equipment's share of each sub-step, icing, the altitude limit, the radio
// exchange, the key commands and the sound activity.
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "render/pipeline/pipeline.h"
#include "scenery/airports/airport.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/air.h"
#include "sim/loads/variable_load.h"
#include "sim/ports/port.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/situation.h"
#include "sim/vehicle/black_box_entry.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/vehicle/vehicle.h"
#include "sim/wheels/suspension_manager.h"

namespace {

// Extends the simulated object's frame and sub-step with the vehicle's recorder, equipment,
// weather limits, radio, keys, drawing and sound. Most overrides run the base class first, then
// hand the equipment its share through function pointers in gVehicleEquipmentHooks, testing both
// the part and its hook, so a vehicle lacking either skips that work. A frame is either simulated
// or taken from the recorder, and recording happens after the base's post-simulation. Key handlers
// set request flags that UpdateUser later consumes. Weather results pass through mIcing and a
// runway code to ports, engine and suspension.
template <class Call> void vehicleFrameWith(CEquipment* item, Call call)
{
    if (item && call) call(*item);
}

} // namespace

// ---------------------------------------------------------------- the frame

void CVehicle::Simulate()
{
    // During replay the recorder supplies the state, and the base simulation runs only when an
    // entry of the basic kind comes back and the replay is not paused. With no such entry the
    // vehicle keeps the state it had.
    if (mRecorder && mRecorder->IsReplaying()) {
        const double t = simulationFrameSeconds();
        // The recorder is advanced in whole milliseconds and the fraction is dropped: a frame of
        // 0.0167 s advances it by 16. The returned entry is owned here and freed at the end of the
        // block.
        std::unique_ptr<CBlackBoxEntry> entry(mRecorder->Advance(static_cast<int32_t>(std::trunc(t * 1000.0))));
        if (entry && entry->GetTag().getCode() == CBlackBoxBasicEntry::kTag) {
            if (!mRecorder->IsPaused()) CSimulatedObject::Simulate();
            // The recorded state goes on after the base step, so it overrides what that step
            // computed for the same fields. The values below are derived from it and must follow:
            // the world velocity from the restored body velocity, the airspeed from that, and the
            // quaternion from the orientation matrix.
            ApplyRecordedState(*entry);
            RebuildOrientation();
            mInertialAirVelocity = ToWorldFrame(mBodyAirVelocity);
            mAirspeed = mInertialAirVelocity.Length();
            mQuaternion.SetFromMatrix(mOrientation);
        }
    } else {
        CSimulatedObject::Simulate();
    }
    // The countdown runs in replayed frames too. It restarts from the full period rather than
    // carrying the overshoot, so the real interval is the period plus up to about one frame.
    mVariationCountdown -= static_cast<float>(simulationFrameSeconds());
    if (mVariationCountdown < 0.0f) {
        mVariationCountdown = kVariationPeriod;
        UpdateMagneticVariation();
    }
    vehicleFrameWith(mCockpit, gVehicleEquipmentHooks.cockpit.frameUpdate);
}

void CVehicle::PostSimulate()
{
    CSimulatedObject::PostSimulate();
    // The entry is filled after the base's post-simulation, so it holds the frame's final values.
    // The text row is written only while recording, and only when the log file is open.
    if (IsRecording()) {
        CBlackBoxBasicEntry entry;
        RecordState(entry);
        mRecorder->Add(entry);
        if (gBlackboxFile) WriteBlackboxRow(entry);
    }
    LogTakeoffAndLanding();
}

// Counterpart of ApplyRecordedState: a field added to one must be added to the other, or replay
// will not restore it. Entries of another type are left untouched.
void CVehicle::RecordState(CBlackBoxEntry& entry)
{
    auto* basic = dynamic_cast<CBlackBoxBasicEntry*>(&entry);
    if (!basic) return;
    basic->cgPosition = mCGPosition;
    basic->velocity = mBodyAirVelocity;
    basic->modelPosition = mPosition;
    basic->angles = mAngles;
    basic->angularVelocity = mBodyAngularVelocity;
    const auto throttle = gVehicleEquipmentHooks.engine.throttle;
    // Slot 4 holds a single throttle, the one the hook returns for argument 1, or 0 without an
    // engine or hook. This method fills no other control slot.
    basic->controls[4] = mEngine && throttle ? throttle(*mEngine, 1) : 0.0f;
}

// Restores only the recorded fields. Orientation, world velocity and airspeed are not updated
// here, so the caller has to derive them afterwards, as Simulate does.
void CVehicle::ApplyRecordedState(const CBlackBoxEntry& entry)
{
    const auto* basic = dynamic_cast<const CBlackBoxBasicEntry*>(&entry);
    if (!basic) return;
    mCGPosition = basic->cgPosition;
    mBodyAirVelocity = basic->velocity;
    mPosition = basic->modelPosition;
    mAngles = basic->angles;
    mBodyAngularVelocity = basic->angularVelocity;
    const auto setAll = gVehicleEquipmentHooks.engine.setAllThrottles;
    // The one recorded throttle is given to all throttles, so differing settings between engines
    // are not reproduced in a replay.
    if (mEngine && setAll) setAll(*mEngine, basic->controls[4]);
}

void CVehicle::WriteBlackboxRow(const CBlackBoxEntry& entry)
{
    const auto* basic = dynamic_cast<const CBlackBoxBasicEntry*>(&entry);
    // The run and frame numbers that begin a row come from the situation, so without one no row is
    // written.
    if (!basic || !gSituation) return;
    int32_t run = 0;
    int32_t frame = 0;
    gSituation->GetRunAndFrame(run, frame);
    VRKStr latitude;
    VRKStr longitude;
    mPosition.FormatLatitude(latitude, false);
    mPosition.FormatLongitude(longitude, false);
    int32_t wheels = 0;
    if (mSuspension) {
        const int32_t state = mSuspension->GetContactSummary();
        // The contact summary is recoded for the log: 2 stays 2, 3 becomes 1, and anything else,
        // or no suspension, gives 0.
        wheels = state == 2 ? 2 : state == 3 ? 1 : 0;
    }
    const float* c = basic->controls;
    // One tab-separated row of 21 columns: run, frame, frame time, latitude, longitude, height,
    // three triples for angles, velocity and angular velocity, five controls and the wheel code.
    // Format and arguments must change together, since a mismatch in a printf call is undefined
    // behaviour.
    std::fprintf(gBlackboxFile,
        "%d\t%d\t%.8f\t%s\t%s\t%.2f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%.8f\t%d\n",
        run, frame, simulationFrameSeconds(), latitude.getText(), longitude.getText(), GetHeightAboveGround(),
        basic->angles.x, basic->angles.y, basic->angles.z, basic->velocity.x, basic->velocity.y, basic->velocity.z,
        basic->angularVelocity.x, basic->angularVelocity.y, basic->angularVelocity.z, static_cast<double>(c[0]),
        static_cast<double>(c[1]), static_cast<double>(c[2]), static_cast<double>(c[3]), static_cast<double>(c[4]),
        wheels);
}

// Detects crossings of kTakeoffLandingHeight by comparing this frame's height with the two states
// kept from the last one. Each state is 1 while its condition holds, so an event is logged on
// entering the condition and not again until it has been left.
void CVehicle::LogTakeoffAndLanding()
{
    if (mFlightPlan && gVehicleEquipmentHooks.flightPlan.follow)
        gVehicleEquipmentHooks.flightPlan.follow(*mFlightPlan, mCGPosition);
    const double height = GetHeightAboveGround();
    auto log = [this](uint32_t key) {
        // A missing manager, airport or event ends the logging quietly. The caller updates its
        // state regardless, so a crossing that could not be logged is not tried again later.
        if (!gNavDataManager || !gEventManager) return;
        double distance = 0.0;
        // The search result is owned here and released when the lambda returns.
        std::unique_ptr<CAirport> airport(gNavDataManager->FindNearestAirport(mPosition, distance, 0));
        if (!airport) return;
        // Kind 1, recorded in the log book.
        CEvent* event = gEventManager->CreateEvent("", 0x40001, this, static_cast<int32_t>(key), 0);
        if (!event) return;
        auto info = std::make_unique<CEventInfo>();
        info->key = static_cast<int32_t>('Anam');
        info->value = airport->GetName().getText();
        event->AddInfo(std::move(info));
    };
    // Both comparisons are strict, so at exactly the threshold height neither state is set. A
    // vehicle that pauses there and then climbs is logged as taking off, even if it was above
    // before.
    const bool airborne = height > kTakeoffLandingHeight;
    if (mTakeoffState == 0 && airborne) log('Ltof');
    mTakeoffState = airborne ? 1 : 0;
    const bool onGround = height < kTakeoffLandingHeight;
    if (mLandingState == 0 && onGround) log('Llnd');
    mLandingState = onGround ? 1 : 0;
}

// ---------------------------------------------------------------- the sub-step

void CVehicle::ComputeMassProperties()
{
    // The base must run first, because the fuel and the loads are added on top of the totals it
    // leaves.
    CSimulatedObject::ComputeMassProperties();
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    bool carried = false;
    // The fuel's inertia joins the combined inertia alone; the loads' joins
    // it together with the fuel's, as the load inertia accumulated so far.
    auto carry = [this, &carried](double mass, const SVector& moment, const SVector& inertia, bool accumulated) {
        mTotalMass += mass;
        // Weight is recomputed from the running total and not added up, so it matches the mass
        // after every contribution.
        mTotalWeight = mTotalMass * kGravity;
        mLoadFirstMoment += moment;
        mLoadInertia += inertia;
        mCombinedInertia += accumulated ? mLoadInertia : inertia;
        carried = true;
    };
    if (mFuel && hooks.fuel.massProperties) {
        double mass = 0.0;
        SVector moment;
        SVector inertia;
        hooks.fuel.massProperties(*mFuel, mass, moment, inertia);
        carry(mass, moment, inertia, false);
    }
    if (mLoads) {
        // Worked out each time, so that a load set since reading counts.
        mLoads->ComputeMass();
        double mass = 0.0;
        SVector moment;
        SVector inertia;
        mLoads->GetMassProperties(mass, moment, inertia);
        carry(mass, moment, inertia, true);
    }
    // The centre of gravity is first moment over mass, for example a moment of 500 over a mass of
    // 250 gives 2. It is left as the base set it when neither fuel nor loads contributed, and the
    // mass test avoids a division by zero.
    if (carried && mTotalMass > 0.0) {
        mRelativeCG = mLoadFirstMoment * (1.0 / mTotalMass);
        // A small sideways offset is noise of the tanks' placement.
        if (std::fabs(mRelativeCG.x) < 0.1) mRelativeCG.x = 0.0;
    }
}

void CVehicle::UpdateController()
{
    CSimulatedObject::UpdateController();
    const SPilotEntry& pilot = gVehicleEquipmentHooks.pilot;
    if (!mAIPilotObject) return;
    if (pilot.update) pilot.update(*mAIPilotObject);
    // States 1 and 2 end the pilot: the object is deleted and the pointer cleared, so later calls
    // return early. Without a state hook the value is 0 and the pilot stays. The mAIPilot flag is
    // not changed here.
    const int32_t state = pilot.state ? pilot.state(*mAIPilotObject) : 0;
    if (state == 1 || state == 2) {
        delete mAIPilotObject;
        mAIPilotObject = nullptr;
    }
}

void CVehicle::PreStep()
{
    CSimulatedObject::PreStep();
    vehicleFrameWith(mSystems, gVehicleEquipmentHooks.systems.subStep);
}

void CVehicle::PostStep()
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    CSimulatedObject::PostStep();
    // The systems, gear and lights run after the base has finished its own post-step, and the
    // suspension's model parts are updated after them.
    vehicleFrameWith(mSystems, hooks.systems.postStep);
    vehicleFrameWith(mGearManager, hooks.gear.postStep);
    vehicleFrameWith(mLights, hooks.lights.postStep);
    if (mSuspension) mSuspension->UpdateModelParts();
    RadioExchange();
}

// Serves the radios once per sub-step, handling at most the first incoming transmission of each,
// so a queue of several takes several sub-steps to clear.
void CVehicle::RadioExchange()
{
    const SRadioEntry& radios = gVehicleEquipmentHooks.radio;
    const SVehicleATCHooks& atc = gVehicleEquipmentHooks.atc;
    if (!mRadio || !radios.radioAt || !radios.listeningStation) return;
    // Radios are numbered from 1 and the list ends at the first null. The loop has no other bound,
    // so radioAt must return null past the last radio.
    for (int32_t index = 1;; ++index) {
        void* radio = radios.radioAt(*mRadio, index);
        if (!radio) break;
        const int32_t station = radios.listeningStation(radio);
        // Station 0 means the radio is listening to nobody, so it neither sends nor has its
        // incoming calls examined.
        if (station == 0) continue;
        if (atc.updateStation) atc.updateStation(radio, mPosition);
        // An outgoing call is sent only when the station is in range. Otherwise it is not touched
        // here and is looked at again in the next exchange.
        if (radios.firstOutgoing && radios.firstOutgoing(radio) && atc.inRange && atc.inRange(radio, mPosition) &&
            atc.send)
            atc.send(radio);
        SRadioTransmission first;
        if (!radios.firstIncoming || !radios.firstIncoming(radio, first)) continue;
        bool drop = false;
        // A transmission from a station other than the one now listened to is dropped, as after a
        // retune. This test comes first and applies whether or not an AI pilot flies.
        if (first.station != station) {
            drop = true;
        } else if (mAIPilot) {
            // Calls an AI pilot has no answer for.
            switch (first.kind) {
            case 'gddy':
            case 'radr':
            case 'rbok':
            case 'rown':
            case 'trmd': drop = true; break;
            default: break;
            }
        } else {
            // With no AI pilot, a call from the right station stays until the radio reports it
            // done. Without the isDone hook it is kept.
            drop = radios.isDone && radios.isDone(radio);
        }
        if (drop && radios.dropIncoming) radios.dropIncoming(radio);
    }
}

void CVehicle::ComputeAppliedForces()
{
    const SVector& rate = timeDrtv.iPos;
    // The components are tested in the order z, y, x and only the first NaN found is reported, so
    // one message does not mean the other two are sound. The event is only a report; the step goes
    // on.
    const char* nan = std::isnan(rate.z) ? "Longitudinal Velocity is NaN"
        : std::isnan(rate.y)             ? "Vertical Velocity is NaN"
        : std::isnan(rate.x)             ? "Lateral Velocity is NaN"
                                         : nullptr;
    if (nan && gEventManager) gEventManager->CreateEvent(nan, 2, nullptr, static_cast<int32_t>('_nan'), 5);
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // The equipment is advanced by the sub-step's length, not the frame's, in the fixed order
    // engine, fuel, systems, gear and then port ice.
    const double dt = mTimeStep;
    if (mEngine && hooks.engine.step) hooks.engine.step(*mEngine, dt);
    if (mFuel && hooks.fuel.step) hooks.fuel.step(*mFuel, dt);
    if (mSystems && hooks.systems.step) hooks.systems.step(*mSystems, dt);
    if (mGearManager && hooks.gear.step) hooks.gear.step(*mGearManager, dt);
    if (mPorts) mPorts->UpdateIce(dt);
}

void CVehicle::ComputeContactForces()
{
    if (mBoundingSurfaces) mBoundingSurfaces->UpdateGroundContact(mSuspension);
}

void CVehicle::BuildBoundingSurfaces(int flag)
{
    // The base always gets 0 here; the caller's flag goes only to the suspension. The hull has to
    // be built first because the wheels are attached to its surfaces.
    CSimulatedObject::BuildBoundingSurfaces(0);
    // The wheels ride on whatever hull was just built.
    if (mBoundingSurfaces && mSuspension) mSuspension->AttachSurfaces(*mBoundingSurfaces, flag);
}

void CVehicle::PreSimulateSimple()
{
    // The wheels never take the frame themselves: they ride on the hull.
    if (IsGearDown()) BuildBoundingSurfaces(0);
}

// ---------------------------------------------------------------- weather and limits

void CVehicle::UpdateWeather()
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // Cleared before anything else, so icing lasts only as long as each weather update confirms
    // it.
    mIcing = 0;
    CSimulatedObject::UpdateWeather();
    // The value -1 marks that the icing check has not run yet. CheckIcingConditions always
    // replaces it with 0 or more, which lets the runway part below tell whether it still has to
    // make the call.
    int32_t code = -1;
    if (icePitot || iceEngine || icePropeller || iceWing) {
        const double t = GetAirTemperature();
        // Icing is looked for only in this temperature band, with 10 excluded and 35 included, and
        // only if at least one of the four icing options is on.
        if (t > 10.0 && t <= 35.0) {
            mIcing = CheckIcingConditions(code);
            if (enableIcingMessage == 1 && mIcing && gEventManager)
                gEventManager->CreateEvent(kIcingMessage, 3, this, static_cast<int32_t>('iceC'), 5);
        }
    }
    if (mPorts) {
        if (!Air()) platform::checkFailed("Air()", ZAV_SOURCE_FILE, __LINE__);
        if (Air()) mPorts->UpdatePressure(GetStaticAirPressure(), Air()->GetDensity(), mBodyAirVelocity, mBodyAngularVelocity);
        // Ice reaches a part only when conditions allow it and that part's own option is on. The
        // value is passed on every update, so a change back to no icing is reported as well.
        mPorts->SetIcing(mIcing && icePitot);
    }
    if (mEngine && hooks.engine.setIcing) hooks.engine.setIcing(*mEngine, mIcing && iceEngine);
    if (mSuspension && mGroundContact) {
        // On the ground the runway code is needed even when the options or the temperature skipped
        // the check above. The returned icing value is ignored here, so mIcing stays 0.
        if (code == -1) CheckIcingConditions(code);
        mSuspension->SetRunwayCondition(code);
    }
}

// Returns whether ice can form at the vehicle's position and sets code to the runway condition,
// which stays 0 off the ground or without precipitation of the two kinds tested. With no weather
// available both results are 0.
int CVehicle::CheckIcingConditions(int32_t& code)
{
    code = 0;
    int icing = 0;
    SIcingWeather weather;
    if (!gVehicleHooks.weatherAt || !gVehicleHooks.weatherAt(GetWeatherData(), mPosition, weather)) return 0;
    const int32_t kind = weather.precipitation;
    if (kind == 0x4000 || kind == 0x2000) {
        // Falling snow or rain: the lowest layer's top decides.
        const SIcingLayer* lowest = nullptr;
        for (const SIcingLayer& layer : weather.layers) {
            if (!layer.present) continue;
            // Layers are compared by their truncated tops, not their bases. A layer from 3000 with
            // thickness 2000 tops at 5000 and loses to one from 4000 with thickness 500, which
            // tops at 4500. On a tie the earlier layer stays.
            if (!lowest || std::trunc(layer.base + layer.thickness) < std::trunc(lowest->base + lowest->thickness))
                lowest = &layer;
        }
        if (lowest && lowest->type >= 2 && lowest->type <= 5) icing = 1;
    } else {
        const double altitude = std::trunc(mCGPosition.altitude);
        for (const SIcingLayer& layer : weather.layers) {
            if (!layer.present) continue;
            const double base = std::trunc(layer.base);
            // A layer counts from 100 below its base to 1500 above its top, both ends included.
            // With base 5000 and thickness 1000 that is 4900 to 7500.
            if (base - 100.0 > altitude || altitude > std::trunc(layer.base + layer.thickness) + 1500.0) continue;
            if (layer.type == 2 || layer.type == 3)
                icing = gVehicleHooks.isNearSolidObject ? gVehicleHooks.isNearSolidObject(mPosition, this) : 0;
            else if (layer.type == 4 || layer.type == 5)
                icing = 1;
            // The first present layer whose range holds the altitude decides, even when its type
            // gives no icing, so the order of the layers matters where ranges overlap.
            break;
        }
    }
    if (mGroundContact) {
        // Kind 0x4000 gives code 4. Kind 0x2000 gives 2 for subKind 4, 3 for subKind 8 and 1 for
        // the rest.
        if (kind == 0x4000) code = 4;
        else if (kind == 0x2000) code = weather.subKind == 4 ? 2 : weather.subKind == 8 ? 3 : 1;
    }
    return icing;
}

void CVehicle::InvalidateControls() { vehicleFrameWith(mEngine, gVehicleEquipmentHooks.engine.refreshControls); }

// Runs its correction only strictly above the maximum. The altitude is clamped on the model
// position, so the centre of gravity has to be placed again to agree with it. The message event is
// created on every call that finds the vehicle too high.
void CVehicle::CheckLimits()
{
    if (mPosition.altitude <= kMaximumAltitude) return;
    mPosition.altitude = kMaximumAltitude;
    PlaceCGAtModel();
    if (gEventManager) gEventManager->CreateEvent(kAltitudeLimitMessage, 3, this, static_cast<int32_t>('mAlt'), 5);
}

// ---------------------------------------------------------------- the user's frame and keys

namespace {

bool cameraIsActive(const CCameraManager* cameras)
{
    // The order of the tests guards the pointers: a true result guarantees a camera manager with a
    // current camera, which the cockpit drawing relies on.
    return cameras && cameras->GetCurrentCamera() && cameras->GetCurrentCamera()->IsActive();
}

} // namespace

void CVehicle::UpdateUser()
{
    const SCockpitEntry& cockpit = gVehicleEquipmentHooks.cockpit;
    // Each request flag is cleared before it is acted on, so one key press causes one switch.
    // Presses made between two updates merge into one.
    if (mCockpitSwitch) {
        mCockpitSwitch = 0;
        vehicleFrameWith(mCockpit, cockpit.switchPanelMode);
    }
    if (mCockpitToggle) {
        mCockpitToggle = 0;
        gCockpitDisplay = !gCockpitDisplay;
        vehicleFrameWith(mCockpit, cockpit.refresh);
    }
    if (mCockpit && cameraIsActive(mCameraManager) && gCameraObject == this) vehicleFrameWith(mCockpit, cockpit.cameraUpdate);
}

// Only files a request; UpdateUser does the switching. The key is released and reported as handled
// even when this vehicle is not the one being viewed, in which case nothing is requested.
int CVehicle::CockpitViewKey(CKey*, int32_t)
{
    ReleaseKey('ckvw');
    if (cameraIsActive(mCameraManager) && gCameraObject == this) mCockpitSwitch = 1;
    return 1;
}

int CVehicle::CockpitToggleKey(CKey*, int32_t)
{
    ReleaseKey('cktg');
    if (cameraIsActive(mCameraManager) && gCameraObject == this) mCockpitToggle = 1;
    return 1;
}

int CVehicle::KeyCommand1(CKey*, int32_t)
{
    ReleaseKey(kDebugPauseKey);
    gDebugPause = !gDebugPause;
    return 1;
}

int CVehicle::KeyCommand2(CKey*, int32_t)
{
    ReleaseKey(kDebugSingleStepKey);
    // Set rather than toggled, so repeated presses before the flag is consumed still ask for one
    // step.
    gDebugSingleStep = 1;
    return 1;
}

void CVehicle::ToggleAIPilot()
{
    // The old value decides the throttles: turning the AI pilot on locks them, turning it off
    // unlocks them. Only the flag changes here; mAIPilotObject is neither created nor deleted.
    const bool wasOn = mAIPilot != 0;
    mAIPilot = !mAIPilot;
    if (wasOn) UnlockThrottles();
    else LockThrottles();
}

// Steps through 0 to 4 and wraps from 4 to 0. DrawInfoText draws for 1, 2 and 3, so the other two
// values show nothing.
void CVehicle::CycleDisplayMode() { mInfoDisplayMode = (mInfoDisplayMode + 1) % 5; }

void CVehicle::ToggleDisplayA()
{
    // The two flags are coupled: switching A always turns B off, while ToggleDisplayB forces A on.
    // B is therefore never left on without A by these two methods.
    gDisplayFlagB = 0;
    gDisplayFlagA = !gDisplayFlagA;
}

void CVehicle::ToggleDisplayB()
{
    gDisplayFlagA = 1;
    gDisplayFlagB = !gDisplayFlagB;
}

// The step is added along the body's z axis, the longitudinal one, and goes through the setter
// instead of writing the field directly.
void CVehicle::SpeedUp() { SetBodyAirVelocity(mBodyAirVelocity + SVector(0.0, 0.0, kSpeedKeyStep)); }
void CVehicle::SlowDown() { SetBodyAirVelocity(mBodyAirVelocity - SVector(0.0, 0.0, kSpeedKeyStep)); }
// While the ground-brake key is held both sides' brakes come on.
void CVehicle::SuspensionKey()
{
    if (mSuspension) mSuspension->ApplyBrake(0);
}

// ---------------------------------------------------------------- drawing

void CVehicle::DrawModel()
{
    // Without a model nothing is started, so the sorted-polygon pass is never opened without the
    // flush that ends it.
    if (!mModelManager) return;
    PrepareShading();
    // Translucent parts of the vehicle are drawn back to front. The
    // vehicle's own children are not drawn with it.
    beginSortedPolygons();
    const bool large = GetDrawRadius() >= kLargeVehicleRadius;
    if (large) setReverseWinding(1);
    CurrentModelManager()->Draw();
    // The winding is a global drawing state and must be put back, or whatever is drawn next would
    // inherit it. The flush comes after this reset.
    if (large) setReverseWinding(0);
    flushSortedPolygons();
}

void CVehicle::DrawInfoText()
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    int x = 150;
    int y = 20;
    switch (mInfoDisplayMode) {
    case 1:
        if (mEngine && hooks.engine.drawDebugText) hooks.engine.drawDebugText(*mEngine, x, y);
        if (mPorts) mPorts->PrintDebug(x, y);
        break;
    case 2:
        if (mSuspension) mSuspension->PrintDebug(x, y);
        break;
    case 3: {
        x = 200;
        const SRadioEntry& radios = hooks.radio;
        if (mRadio && radios.radioAt && radios.listeningStation && radios.stationText) {
            for (int32_t index = 1;; ++index) {
                void* radio = radios.radioAt(*mRadio, index);
                if (!radio) break;
                // Radios listening to no station are left out, but the loop goes on to the next
                // index. The traffic control text below is drawn even when the vehicle has no
                // radio.
                if (radios.listeningStation(radio) != 0) radios.stationText(radio, x, y);
            }
        }
        if (hooks.atc.drawText) hooks.atc.drawText(x, y);
        break;
    }
    default: break;
    }
}

void CVehicle::DrawCockpit2D(int flag)
{
    const auto draw = gVehicleEquipmentHooks.cockpit.draw2D;
    // The 2D panel is drawn only for the user's vehicle, while it is the camera's object and the
    // current camera is an active one tagged 'cock'. DrawCockpit3D keeps the same conditions.
    if (!TestGestalt(kGestaltUserVehicle) || gCameraObject != this || !mCockpit || !draw) return;
    if (!cameraIsActive(mCameraManager) || mCameraManager->GetCurrentCamera()->GetTag().getCode() != 'cock') return;
    draw(*mCockpit, flag);
}

void CVehicle::DrawCockpit3D()
{
    const auto draw = gVehicleEquipmentHooks.cockpit.draw3D;
    if (!TestGestalt(kGestaltUserVehicle) || gCameraObject != this || !mCockpit || !draw) return;
    // The activity test must stay to the left, since it establishes that the current camera exists
    // before its tag is read.
    if (!cameraIsActive(mCameraManager) || mCameraManager->GetCurrentCamera()->GetTag().getCode() != 'cock') return;
    draw(*mCockpit);
}

void CVehicle::BindControls()
{
    CSimulatedObject::BindControls();
    BindKey(kDebugPauseKey, bindingHandler<&CVehicle::KeyCommand1>, 1);
    BindKey(kDebugSingleStepKey, bindingHandler<&CVehicle::KeyCommand2>, 1);
    // The same engine hook binds with true and unbinds with false. UnbindSlewControls reverses
    // these three bindings, so a key added here needs its release there.
    if (mEngine && gVehicleEquipmentHooks.engine.bindKeys) gVehicleEquipmentHooks.engine.bindKeys(*mEngine, true);
}

void CVehicle::UnbindSlewControls()
{
    CSimulatedObject::UnbindSlewControls();
    UnbindKey(kDebugPauseKey);
    UnbindKey(kDebugSingleStepKey);
    if (mEngine && gVehicleEquipmentHooks.engine.bindKeys) gVehicleEquipmentHooks.engine.bindKeys(*mEngine, false);
}

// ---------------------------------------------------------------- sound

void CVehicle::UpdateSound()
{
    // A vehicle far from the viewer is sent the pause command on every update, not just once, and
    // its sound update is skipped.
    if (!IsNearViewer()) {
        PauseSounds();
        return;
    }
    if (mSoundEffects && gVehicleEquipmentHooks.sound.sound) gVehicleEquipmentHooks.sound.sound(*mSoundEffects, 0);
    if (mSystems && gVehicleEquipmentHooks.systems.sound) gVehicleEquipmentHooks.systems.sound(*mSystems, 0);
}

void CVehicle::PauseSounds()
{
    // The last argument selects the activity: 0 updates, 1 pauses and 2 resumes. Sound effects and
    // systems share this numbering, so both hooks must follow it.
    if (mSoundEffects && gVehicleEquipmentHooks.sound.sound) gVehicleEquipmentHooks.sound.sound(*mSoundEffects, 1);
    if (mSystems && gVehicleEquipmentHooks.systems.sound) gVehicleEquipmentHooks.systems.sound(*mSystems, 1);
}

// UpdateSound does not call this when the vehicle comes near again; it goes straight back to
// sending 0.
void CVehicle::ResumeSounds()
{
    if (mSoundEffects && gVehicleEquipmentHooks.sound.sound) gVehicleEquipmentHooks.sound.sound(*mSoundEffects, 2);
    if (mSystems && gVehicleEquipmentHooks.systems.sound) gVehicleEquipmentHooks.systems.sound(*mSystems, 2);
}
