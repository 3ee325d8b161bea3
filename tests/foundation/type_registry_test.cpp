/*
 * Checks the table that ties a family code and a subtype code to a class name and an optional
 * creation callback, and the factory that is filled from it. The expected rows are written out by
 * family, then rearranged into registration order and compared with the real table row by row.
 * Later tests install creation and pool reset callbacks, which live in global state, and look at
 * what the factory returns, raises or calls. The fixture clears those callbacks after each test,
 * so the tests do not depend on the order they run in.
 */
#include "foundation/objects/type_registry.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/errors/vrk_exception.h"

namespace {

// One expected class. The subtype code is unique only within its family: 'edit' names CEditObject
// under 'wobj' and CEditorCam under 'came'.
struct SExpectedRow {
    // A four-character constant packed into 32 bits. Its value is up to the compiler; the tests
    // rely on the first character landing in the high byte, so 'PFC ' is 0x50464320.
    uint32_t subType;
    const char* className;
};

// One family with its rows. The family code is stored once here, and slice pairs it with each row
// again when a flat list is needed.
struct SExpectedGroup {
    uint32_t baseType;
    // Must not be empty, since all() reads the first and last row, and must not repeat a subtype,
    // since slice stops at the first row that carries its end code.
    std::vector<SExpectedRow> rows;
};

// The registry by family, each family's rows in registration order.
const std::vector<SExpectedGroup> kExpected = {
    { 'wobj', {
        { 'mobj', "CModelObject" }, { 'comp', "CSimulatedObject" }, { 'edit', "CEditObject" },
        { 'plan', "CAirplane" }, { 'airp', "CAirport" }, { 'antn', "CAntenna" }, { 'antp', "CAntennaPole" },
        { 'jmbo', "CJumboJet" }, { 'tpln', "TAirplane" }, { 'becn', "CAirportBeacon" },
        { 'wdsk', "CWindsock" }, { 'anim', "CAnimatedObject" }, { 'atna', "CAntennaObject" },
        { 'pgen', "CParticleGenerator" }, { 'fctg', "CFacetEffectGenerator" }, { 'cldb', "CCollisionDebug" },
    } },
    { 'came', {
        { 'spot', "CSpotCam" }, { 'cock', "CCockpitCam" }, { 'obsv', "CObserverCam" },
        { 'flyb', "CFlyByCam" }, { 'edit', "CEditorCam" }, { 'demo', "CDemoCam" }, { 'towr', "CTowerCam" },
    } },
    { 'cont', {
        { 'keyb', "CKeyboardControl" }, { 'joys', "CJoystickControl" },
        { 'PFC ', "CPrecisionFlightControl" }, { 'airc', "CAirplaneControl" },
    } },
    { 'gage', {
        { 'bgge', "CBitmapGauge" }, { 'need', "CNeedleGauge" }, { '2ned', "CTwoNeedleGauge" },
        { '3ned', "CThreeNeedleGauge" }, { 'atti', "CAttitudeGauge" }, { 'ghst', "CGhostGauge" },
        { 'hori', "CHorizonGauge" }, { 'fdhz', "CFDHorizonGauge" }, { 'aspd', "CAirspeedGauge" },
        { 'vspd', "CVerticalSpeedGauge" }, { 'alti', "CAltimeterGauge" },
        { 'altr', "CRollingAltimeterGauge" }, { 'turn', "CTurnCoordinatorGauge" },
        { 'slip', "CSlipIndicatorGauge" }, { 'navg', "CNavigationGauge" },
        { 'gyro', "CDirectionalGyroGauge" }, { 'nrdg', "CNavRadioGauge" }, { 'swit', "CSimpleSwitchGauge" },
        { 'fswi', "CSimpleFloatSwitchGauge" }, { 'dswi', "CDualSwitchGauge" },
        { 'knob', "CPushPullKnobGauge" }, { 'tknb', "CTurnKnobGauge" }, { 'fuel', "CFuelGauge" },
        { 'oilt', "COilTemperatureGauge" }, { 'oilp', "COilPressureGauge" },
        { 'magn', "CBasicMagnetoSwitch" }, { 'batt', "CBasicBatterySwitch" }, { 'amms', "CAmmeterGauge" },
        { 'tach', "CTachometerGauge" }, { 'dtch', "CDualTachometerGauge" }, { 'vacu', "CVacuumGauge" },
        { 'aclk', "CAnalogClockGauge" }, { 'adfg', "CBasicADFGauge" }, { 'kn53', "CBasicKingNavRadioGauge" },
        { 'kn80', "CComplexKingNavRadioGauge" }, { 'comm', "CCommRadioGauge" },
        { 'ky96', "CBasicKingCommRadioGauge" }, { 'kt79', "CBasicKingTransponderGauge" },
        { 'comp', "CBasicCompassGauge" }, { 'egtg', "CExhaustGasTempGauge" }, { 'fflw', "CFuelFlowGauge" },
        { 'suct', "CSuctionGauge" }, { 'ngrp', "CNavRadioGroup" }, { 'cgrp', "CCommRadioGroup" },
        { 'atop', "CBasicKingAutopilotGauge" }, { 'ogrp', "CNavGaugeGroup" }, { 'prim', "CPrimerKnobGauge" },
        { 'sios', "CSimpleInOutStateSwitch" }, { 'lios', "CLitInOutStateSwitch" },
        { 'cdcg', "CCessnaDigitalClockGauge" }, { 'bdcg', "CBasicDigitalClockGauge" },
        { 'k155', "CBKNavCommKX155Gauge" }, { 'kl89', "CBKGPSKLN89Gauge" }, { 'kt76', "CBKXPDRKT76Gauge" },
        { 'kr87', "CBKADFKR87Gauge" }, { 'ka14', "CBKKAP140Gauge" }, { 'kma2', "CBKAudioKMA26Gauge" },
        { 'dual', "CDualKnob" }, { 'shlk', "CSkyhawkLightKnob" }, { 'hobb', "CHobbsMeterGauge" },
        { 'shfs', "CSkyhawkFuelSelector" }, { 'njfs', "CNavajoFuelSelector" },
        { 'shet', "CSkyhawkElevatorTrim" }, { 'shan', "CSkyhawkAnnunciatorPanel" },
        { 'shts', "CSkyhawkAnnunciatorTestSwitch" }, { 'vsld', "CVerticalSliderGauge" },
        { 'namp', "CNavajoAmpsGauge" }, { 'twhl', "CTrimWheelGauge" }, { 'indi', "CIndicatorGauge" },
        { 'annc', "CAnnunciatorLightGauge" }, { 'nral', "CNavajoRadarAltimeterGauge" },
        { 'hsi_', "CHorizontalSituationGauge" }, { 'selt', "CSkyhawkELTSwitch" },
        { 'cswi', "CCoveredSwitchGauge" }, { 'cbtn', "CCoveredLightButtonGauge" },
        { 'kf20', "CBKFC200Gauge" }, { 'twhi', "CTrimWheelIndicatorGauge" },
        { 'mfss', "CMalibuFuelSelectSlider" }, { 'find', "CFlapsIndicatorGauge" },
        { 'push', "CPushButtonGauge" }, { 'dmei', "CDMEIndicatorGauge" }, { 'dme2', "CDME2IndicatorGauge" },
        { 'wrad', "CWeatherRadarGauge" }, { 'lbut', "CLightButtonGauge" },
        { 'pmem', "CMalibuEngineMonitorGauge" }, { 'navr', "CGenericNavRadioGauge" },
        { 'comr', "CGenericCommRadioGauge" }, { 'xpdr', "CGenericTransponderGauge" },
        { 'adf_', "CGenericADFRadioGauge" }, { 'rmig', "CRMINeedleGauge" },
        { 'dgrg', "CDigitalReadoutGauge" }, { 'drog', "CDigitsReadoutGauge" },
        { 'hspt', "CMomentaryHotSpotGauge" }, { 'cprk', "CCabinPressureRateKnobGauge" },
        { 'cprs', "CCabinPressureGauge" }, { 'mcht', "CMalibuCHTIndicatorGauge" },
        { 'mchb', "CMalibuCHTButtonGauge" }, { 'mngp', "CMalibuNavGpsPanelGauge" },
        { 'mdcg', "CMalibuDigitalClockGauge" }, { 'gslv', "CGyroSlavingGauge" },
        { 'vert', "CVerticalRateAltGauge" }, { 'kf15', "CBKKFC150Gauge" }, { 'elt_', "CTwoStateELTSwitch" },
        { 'flap', "CFlapsSwitchGauge" }, { 'cpfd', "CCollinsPFDGauge" }, { 'cnvd', "CCollinsNDGauge" },
        { 'crtu', "CCollinsRTUGauge" }, { 'cadd', "CCollinsADGauge" }, { 'cmnd', "CCollinsMNDGauge" },
        { 'sync', "CPropSyncFanGauge" }, { 'llgr', "CLitLandingGearKnobGauge" },
        { 'tswi', "CTurnSwitchGauge" }, { 'mcwb', "CMasterCautionButton" },
        { 'kafe', "CKAFireExtinguishButton" }, { 'hbal', "CHorizonBallGauge" },
        { 'hsat', "CHawkerTemperatureAirSpeedGauge" }, { 'ufms', "CUniversalFMSGauge" },
        { 'cesp', "CCollinsEFISSelectionPanel" }, { 'brpg', "CBrakePressureGauge" },
        { 'happ', "CHawkerAPPanel" }, { 'n1ng', "CN1NeedleGauge" }, { 'lssg', "CLightSwitchSetGauge" },
        { 'cvsp', "CCollinsVSpeedPanel" }, { 'rhfp', "CHawkerFirePanel" },
        { 'khfr', "CCollinsHFRadioGauge" }, { 'mixt', "CMixtureKnobGauge" },
        { 'sngp', "CSkyhawkNavGpsPanelGauge" }, { 'rock', "CRockerSwitchGauge" },
        { 'revt', "CReversibleThrottleKnob" }, { 'apre', "CAnalogAltPreselectGauge" },
        { 'aoan', "CAOANeedleGauge" }, { 'pair', "CSwitchPairGauge" }, { 'tgrp', "CTransponderRadioGroup" },
        { 'agrp', "CADFRadioGroup" },
    } },
    { 'obcd', {
        { 'obcd', "CObjectEditor" },
    } },
    { 'goal', {
        { 'rept', "CGoalRepeat" }, { 'fuel', "CAGoalFuel" }, { 'mngn', "CAGoalEngines" },
        { 'refl', "CAGoalRefuel" }, { 'lndn', "CAGoalLandNow" }, { 'gsrv', "CAGoalGroundService" },
        { 'seng', "CAGoalStartEngines" }, { 'ttto', "CAGoalTaxiToTakeoff" }, { 'tkof', "CAGoalTakeoff" },
        { 'vorn', "CAGoalVORNav" }, { 'vors', "CAGoalVORSteer" }, { 'ndbn', "CAGoalNDBNav" },
        { 'ndbs', "CAGoalNDBSteer" }, { 'rnvn', "CAGoalRNAVNav" }, { 'rnvs', "CAGoalRNAVSteer" },
        { 'drkn', "CAGoalDeadReckon" }, { 'goto', "CAGoalGoTo" }, { 'apro', "CAGoalApproach" },
        { 'ttpk', "CAGoalTaxiToPark" }, { 'arnd', "CAGoalRandom" }, { 'ptrn', "CAGoalProcedureTurn" },
        { 'txvs', "CAGoalTaxiViaSegments" }, { 'tele', "CAGoalTeleport" }, { 'taxi', "CAGoalTaxi" },
        { 'aEnd', "CAGoalSelfTerminate" }, { 'stnd', "CAGoalStandardLandingPattern" },
        { 'land', "CAGoalLand" }, { 'atop', "CGoalATCTop" }, { 'tack', "CGoalTransmitWaitAck" },
        { 'traf', "CGoalSendTrafficUpdate" }, { 'flfl', "CFlightFollowing" },
        { 'fllw', "CGoalFollowSegment" }, { 'snag', "CGoalSquawkNag" }, { 'fss_', "CGoalFlightService" },
        { 'cler', "CGoalClearance" }, { 'atis', "CGoalATIS" }, { 'gndc', "CGoalGroundControl" },
        { 'towr', "CGoalTower" }, { 'dprt', "CGoalDeparture" }, { 'ifra', "CGoalIFRApproach" },
        { 'vfra', "CGoalVFRApproach" }, { 'vfrl', "CGoalVFRLanding" }, { 'ifrl', "CGoalIFRLanding" },
        { 'mult', "CGoalMulticom" },
    } },
    { 'lnod', {
        { 'plwy', "CPlanWaypoint" }, { 'plar', "CPlanAirport" }, { 'plfx', "CPlanFix" },
    } },
    { 'ledg', {
        { 'plne', "CPlanEdge" },
    } },
    { 'sway', {
        { 'sarw', "CFPAirportWaypoint" }, { 'snav', "CFPNavaidWaypoint" }, { 'wywy', "CFPWaypointWaypoint" },
        { 'usrw', "CFPUserWaypoint" },
    } },
    { 'ptcl', {
        { 'ptcl', "CParticle" }, { 'fcte', "CFacetEffect" },
    } },
    { 'engn', {
        { 'engP', "CPlaneEngine" }, { 'engC', "CCarEngine" }, { 'Tprp', "CTurbopropEngine" },
        { 'Tfan', "CTurbofanEngine" }, { 'eZnJ', "CEzJetEngine" }, { 'Tapu', "CTurbineAPU" },
    } },
    { 'aplt', {
        { 'aflp', "CAFlapHold" }, { 'abrk', "CABrakeHold" }, { 'ahdg', "CAHeadingHold" },
        { 'ayaw', "CABankHold" }, { 'apit', "CAPitchHold" }, { 'aspd', "CASpeedHold" },
        { 'aaoa', "CAAOAHold" }, { 'albs', "CALateralBeamSteering" }, { 'avbs', "CAVerticalBeamSteering" },
        { 'aalt', "CAAltitudeHold" }, { 'aagl', "CAAGLHold" }, { 'avrh', "CAVerticalRateHold" },
        { 'pspd', "CAPitchSpeedHold" }, { 'paoa', "CAPitchAOAHold" }, { 'pdmp', "CAPitchDamper" },
        { 'cord', "CACoordinatedRudder" }, { 'gdss', "CAGroundSegmentSteering" },
        { 'gnds', "CAGroundSteering" }, { 'ydmp', "CAYawDamper" }, { 'etrm', "CAElevatorTrim" },
        { 'atrm', "CAAileronTrim" }, { 'rtrm', "CARudderTrim" }, { 'mach', "CAMachHold" },
        { 'zhdg', "CAEzHeadingHold" }, { 'zyaw', "CAEzBankHold" }, { 'zpit', "CAEzPitchHold" },
        { 'zspd', "CAEzSpeedHold" }, { 'zaoa', "CAEzAOAHold" }, { 'zlbs', "CAEzLateralBeamSteering" },
        { 'zvbs', "CAEzVerticalBeamSteering" }, { 'zalt', "CAEzAltitudeHold" }, { 'zagl', "CAEzAGLHold" },
        { 'zvrh', "CAEzVerticalRateHold" }, { 'zgds', "CAEzGroundSegmentSteering" },
        { 'zgnd', "CAEzGroundSteering" },
    } },
    { 'plgl', {
        { 'arrv', "CPilotArrive" }, { 'vfrl', "CPilotVFRLand" }, { 'ifra', "CPilotIFRApproach" },
        { 'vfra', "CPilotVFRApproach" }, { 'flyt', "CPilotFlyTo" }, { 'dprt', "CPilotDepart" },
        { 'tkof', "CPilotTakeoff" }, { 'txtk', "CPilotTaxiToTakeoff" }, { 'txpk', "CPilotTaxiToParking" },
        { 'txsg', "CPilotTaxiViaSegments" }, { 'dead', "CPilotDeadReckon" },
        { 'wrap', "CPilotVesperWrapper" }, { 'tran', "CPilotTransmitWaitAck" }, { 'ifrl', "CPilotIFRLand" },
        { 'seng', "CPilotStartEngines" },
    } },
    { 'vlit', {
        { 'rlit', "CRunningLight" }, { 'spot', "CSpotLight" }, { 'flsh', "CStrobeLight" },
    } },
    { 'subs', {
        { 'alti', "CAltimeter" }, { 'vsi_', "CVerticalSpeedIndicator" }, { 'sped', "CAirspeedIndicator" },
        { 'atti', "CAttitudeIndicator" }, { 'gyro', "CDirectionalGyro" }, { 'turn', "CTurnCoordinater" },
        { 'mcmp', "CMagneticCompass" }, { 'egag', "CEngineGage" }, { 'fgag', "CFuelGage" },
        { 'tach', "CTachometer" }, { 'flap', "CFlapControl" }, { 'gear', "CGearControl" },
        { 'navg', "CNavigationGage" }, { 'audp', "CAudioPanel" }, { 'thro', "CThrottleControl" },
        { 'mixt', "CMixtureControl" }, { 'blad', "CPropellerControl" }, { 'prim', "CPrimeControl" },
        { 'bulb', "CExteriorLight" }, { 'hild', "CHighLiftControl" }, { 'dpnd', "CDependent" },
        { 'grlt', "CGearLight" }, { 'carb', "CEngineAntiIce" }, { 'rign', "CRotoryIgnitionSwitch" },
        { 'batt', "CBattery" }, { 'natr', "CAlternator" }, { 'amps', "CAmmeter" },
        { 'strt', "CStarterControl" }, { 'neto', "CMagnetoControl" }, { 'fsrc', "CFuelSource" },
        { 'ftnk', "CFuelTank" }, { 'fflw', "CFuelflowGage" }, { 'fprs', "CFuelPressureGage" },
        { 'fpsw', "CFuelPumpControl" }, { 'edfp', "CEngineFuelPump" }, { 'anlt', "CAnnunciatorLight" },
        { 'suct', "CSuctionGage" }, { 'flpg', "CFlapGage" }, { 'navi', "CNavRadio" },
        { 'rnav', "CRNavRadio" }, { 'comm', "CCommRadio" }, { 'xpdr', "CTransponder" },
        { 'adfr', "CAutoDirectionFinder" }, { 'gpsr', "CKLN89GPSRadio" }, { 'kx15', "CBKNavCommKX155Radio" },
        { 'kt76', "CBKXPDRKT76Radio" }, { 'ka14', "CBKKAP140Radio" }, { 'adio', "CAudioPanelRadio" },
        { 'lsst', "CLightSettingState" }, { 'hobs', "CHobbsMeter" }, { 'takt', "CTachTimer" },
        { 'oilP', "COilPressureGage" }, { 'phsw', "CPitotHeatControl" }, { 'sssw', "CStaticSourceControl" },
        { 'stal', "CStallWarning" }, { 'brak', "CBrakeControl" }, { 'grwn', "CGearWarning" },
        { 'doat', "CDigitalClockOATSystem" }, { 'volt', "CVoltmeter" }, { 'sync', "CSynchrophaser" },
        { 'sdic', "CSurfaceDeice" }, { 'pdic', "CPropellerDeice" }, { 'xfed', "CCrossfeedControl" },
        { 'oxyg', "COxygen" }, { 'annr', "CAnnunciator" }, { 'elts', "CEmergencyLocator" },
        { 'pzat', "CPressurization" }, { '_N1_', "CN1Tachometer" }, { '_N2_', "CN2Tachometer" },
        { 'torq', "CTorqueMeter" }, { 'genr', "CGenerator" }, { 'StIg', "CStarterIgniter" },
        { 'idle', "CIdleControl" }, { 'eMnr', "CEngineMonitor" }, { 'fmnt', "CFuelManagement" },
        { 'mark', "CMarkerPanel" }, { 'dmep', "CDMEPanel" }, { 'dme2', "CDME2Panel" },
        { 'wrdr', "CWeatherRadar" }, { 'swst', "CSwitchSet" }, { 'inds', "CIndicatorSet" },
        { 'cntr', "CContactor" }, { 'flsh', "CFlasher" }, { 'fire', "CFireSystem" },
        { 'fimb', "CFuelImbalance" }, { 'cowl', "CCowlFlap" }, { 'temp', "CTempControl" },
        { 'wipe', "CWiperControl" }, { 'freq', "CFrequencyMeter" }, { 'elvr', "CElevatorControl" },
        { 'ailr', "CAileronControl" }, { 'rudr', "CRudderControl" }, { 'etrm', "CElevatorTrimControl" },
        { 'atrm', "CAileronTrimControl" }, { 'rtrm', "CRudderTrimControl" }, { 'abrk', "CAirBrakeControl" },
        { 'trev', "CThrustReverseControl" }, { 'tasd', "CTemperatureAirSpeedDisplay" },
        { 'cpfd', "CCollinsPFD" }, { 'cnvd', "CCollinsND" }, { 'cadd', "CCollinsAD" },
        { 'cmnd', "CCollinsMND" }, { 'crtu', "CCollinsRTU" }, { 'fAPU', "CAPUFuelSource" },
        { 'hifr', "CHFCommRadio" }, { 'hist', "CHistory" }, { 'aprs', "CPerformanceReserve" },
        { 'rbia', "CRudderBias" }, { 'stlI', "CStallIdent" }, { 'fosm', "CFastSlowMeter" },
        { 'ognd', "COnGroundMonitor" }, { 'altm', "CAltitudeMonitor" }, { 'spdm', "CSpeedMonitor" },
        { 'ests', "CEngineStatus" }, { 'ignc', "CIgniterControl" }, { 'vgps', "CVirtualGPS" },
        { 'nvrt', "CInverter" }, { 'MrAp', "CAutopilotMasterPanel" }, { 'appl', "CAutopilotPanel" },
        { 'K140', "CKAP140Panel" }, { 'K150', "CKFC150Panel" }, { 'K200', "CKFC200Panel" },
        { 'C065', "CAFCS65Panel" }, { 'C085', "CAFCS85Panel" }, { 'ufms', "CFMSys" },
    } },
    { 'modl', {
        { 'mrgl', "CMRGLModel" }, { 'artc', "CArticModel" }, { 'bspm', "CBSPModel" },
        { 'sctr', "CScatteredCloudModel" }, { 'tess', "CTesselCloudModel" },
    } },
};

// Turns a code back into its four characters, so a failed comparison prints letters such as wobj
// instead of a large number.
std::string tagText(uint32_t code)
{
    return STag(code).getText();
}

// The rows of one family from its first to its last named subtype.
std::vector<std::pair<uint32_t, SExpectedRow>> slice(uint32_t base, uint32_t from, uint32_t to)
{
    std::vector<std::pair<uint32_t, SExpectedRow>> out;
    for (const SExpectedGroup& group : kExpected) {
        if (group.baseType != base) continue;
        // Set at the first named row and not cleared within the group, so everything up to the
        // stop is taken.
        bool in = false;
        for (const SExpectedRow& row : group.rows) {
            if (row.subType == from) in = true;
            // Adding comes before the stop test, which makes the end row part of the result: with
            // from and to both 'ptcl' the slice is the single CParticle row.
            if (in) out.push_back({ base, row });
            // Leaves only the row loop. If to stands before from, nothing is collected; if to is
            // missing, the slice runs to the end of the family.
            if (row.subType == to) break;
        }
    }
    return out;
}

std::vector<std::pair<uint32_t, SExpectedRow>> all(uint32_t base)
{
    for (const SExpectedGroup& group : kExpected) {
        if (group.baseType != base) continue;
        return slice(base, group.rows.front().subType, group.rows.back().subType);
    }
    // An unlisted family gives an empty list rather than an error; the row count check in the
    // first test then shows the gap.
    return {};
}

// The order in which the factory registers the families.
std::vector<std::pair<uint32_t, SExpectedRow>> registrationOrder()
{
    // A family missing from the calls below does not enter the list, and neither does a row placed
    // outside the slices of a split family.
    std::vector<std::pair<uint32_t, SExpectedRow>> order;
    auto add = [&](const std::vector<std::pair<uint32_t, SExpectedRow>>& rows) {
        order.insert(order.end(), rows.begin(), rows.end());
    };
    // Takes the first 13 of the 16 'wobj' rows, CModelObject to CAntennaObject; the other three
    // are registered later, each on its own.
    add(slice('wobj', 'mobj', 'atna'));
    for (uint32_t base : { 'came', 'cont', 'gage', 'obcd' }) add(all(base));
    // The 'goal' family comes in two parts. This one holds the 27 rows up to CAGoalLand; the 17
    // from CGoalATCTop on follow after 'plgl'.
    add(slice('goal', 'rept', 'land'));
    for (uint32_t base : { 'lnod', 'ledg', 'sway' }) add(all(base));
    // This call and the next three interleave two families: CParticle, CParticleGenerator,
    // CFacetEffect, CFacetEffectGenerator. Taking 'ptcl' whole would put CFacetEffect ahead of
    // CParticleGenerator and shift the comparison.
    add(slice('ptcl', 'ptcl', 'ptcl'));
    add(slice('wobj', 'pgen', 'pgen'));
    add(slice('ptcl', 'fcte', 'fcte'));
    add(slice('wobj', 'fctg', 'fctg'));
    for (uint32_t base : { 'engn', 'aplt', 'plgl' }) add(all(base));
    add(slice('goal', 'atop', 'mult'));
    for (uint32_t base : { 'vlit', 'subs' }) add(all(base));
    add(slice('wobj', 'cldb', 'cldb'));
    add(all('modl'));
    return order;
}

// Object the test callbacks return. It carries the name of the class it was made for, so a test
// can tell which callback ran without building the real class.
class CMade : public CStreamableObject {
public:
    explicit CMade(const char* name) : mName(name) { }
    std::string mName;
};

// Creation callback for a single row. It returns a new object that whoever calls the factory must
// delete; the tests do so through madeName.
CStreamableObject* makeAirplane()
{
    return new CMade("CAirplane");
}
// Shares its subtype 'comp' with the compass gauge below, so the two together show that the family
// code takes part in the lookup.
CStreamableObject* makeSimulated()
{
    return new CMade("CSimulatedObject");
}
CStreamableObject* makeCompassGauge()
{
    return new CMade("CBasicCompassGauge");
}
CStreamableObject* makeConsole()
{
    return new CMade("CPrecisionFlightControl");
}
CStreamableObject* outOfMemory()
{
    // Thrown straight from the callback, as a failed new would do, so the factory's handling can
    // be tested without using up memory.
    throw std::bad_alloc();
}

// Takes ownership of the object, deletes it and returns its recorded name. A null pointer or an
// object of another type gives an empty string, which fails the comparison with a class name.
std::string madeName(CStreamableObject* object)
{
    auto* made = dynamic_cast<CMade*>(object);
    std::string name = made ? made->mName : "";
    delete object;
    return name;
}

// Log of the reset callbacks in the order they ran. It outlives a test, so a test that reads it
// has to clear it first.
std::vector<int> gResets;
// The callback takes no argument that could say which pool it serves, so each value of N makes a
// separate function that logs its own number.
template <int N> void reset()
{
    gResets.push_back(N);
}

// Fixture that undoes the callbacks a test installs. GoogleTest runs TearDown even after a failed
// ASSERT, so an aborted test does not leak its callbacks into the next.
class TypeRegistryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The callbacks are global: leave every row as it was.
        for (const STypeRegistryRow& row : gTypeRegistryRows) setTypeCreator(row.baseType, row.subType, nullptr);
        for (size_t i = 0; i < kParticlePoolCount; ++i)
            setParticlePoolReset(static_cast<EParticlePool>(i), nullptr);
    }
};

// Compares the real table with the written-out list position by position, then uses two sets to
// prove that no code pair and no class name occurs twice.
TEST_F(TypeRegistryTest, HasEveryRowOnceInRegistrationOrder)
{
    const auto expected = registrationOrder();
    // Guards the expected list itself: a lost slice or a mistyped code in registrationOrder would
    // otherwise be blamed on the table.
    ASSERT_EQ(expected.size(), 405u);
    // Has to be fatal, because the loop indexes expected with table positions and would read past
    // its end if the table were longer.
    ASSERT_EQ(kTypeRegistryRowCount, expected.size());
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    std::set<std::string> classes;
    for (size_t i = 0; i < kTypeRegistryRowCount; ++i) {
        const STypeRegistryRow& row = gTypeRegistryRows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " '" << tagText(row.baseType) << "' '"
                                        << tagText(row.subType) << "'");
        EXPECT_EQ(tagText(row.baseType), tagText(expected[i].first));
        EXPECT_EQ(tagText(row.subType), tagText(expected[i].second.subType));
        EXPECT_STREQ(row.className, expected[i].second.className);
        // insert returns false in second when the key was already there. The key is the pair, as
        // codes such as 'comp' and 'edit' recur across families.
        EXPECT_TRUE(pairs.insert({ row.baseType, row.subType }).second) << "pair twice";
        EXPECT_TRUE(classes.insert(row.className).second) << "class twice";
    }
}

TEST_F(TypeRegistryTest, FactoryRegistersEveryRowInOrder)
{
    CZavInstance factory;
    const CInstanceReferenceList& list = factory.GetInstances();
    ASSERT_EQ(list.count(), kTypeRegistryRowCount);
    // The factory's list counts from 1 and the table from 0, so entry 1 belongs to row 0 and the
    // last entry, 405, to row 404.
    for (uint16_t i = 1; i <= list.count(); ++i) {
        EXPECT_EQ(list.at(i)->GetBaseType(), gTypeRegistryRows[i - 1].baseType) << i;
        EXPECT_EQ(list.at(i)->GetSubType(), gTypeRegistryRows[i - 1].subType) << i;
    }
    // Four entries, the same number as the particle pools whose resets are tested further down.
    EXPECT_EQ(factory.GetInitKills().count(), 4);
}

TEST_F(TypeRegistryTest, RowsWithoutACallbackCreateNothing)
{
    CZavInstance factory;
    // 'plan' is a valid row, yet with no callback both ways of creating return null and raise
    // nothing.
    EXPECT_EQ(factory.CreateInstance('wobj', 'plan'), nullptr);
    EXPECT_EQ(factory.CreateFromFile('wobj', 'plan', "none.wld"), nullptr);

    // A callback given after the factory was built is used at once.
    EXPECT_TRUE(setTypeCreator('wobj', 'plan', makeAirplane));
    EXPECT_TRUE(setTypeCreator('wobj', 'comp', makeSimulated));
    EXPECT_TRUE(setTypeCreator('gage', 'comp', makeCompassGauge));
    EXPECT_EQ(getTypeCreator('wobj', 'plan'), makeAirplane);
    EXPECT_EQ(madeName(factory.CreateInstance('wobj', 'plan')), "CAirplane");
    EXPECT_EQ(madeName(factory.CreateInstance('wobj', 'comp')), "CSimulatedObject");
    EXPECT_EQ(madeName(factory.CreateInstance('gage', 'comp')), "CBasicCompassGauge");
    // 'plan' exists under 'wobj' but not under 'came', so the lookup must not fall back to the
    // subtype alone.
    EXPECT_EQ(factory.CreateInstance('came', 'plan'), nullptr);

    // Pairs outside the registry take no callback.
    EXPECT_FALSE(setTypeCreator('came', 'plan', makeAirplane));
    EXPECT_EQ(getTypeCreator('came', 'plan'), nullptr);
    EXPECT_EQ(findTypeRegistryRow('came', 'plan'), nullptr);
    ASSERT_NE(findTypeRegistryRow('came', 'edit'), nullptr);
    EXPECT_STREQ(findTypeRegistryRow('came', 'edit')->className, "CEditorCam");
    EXPECT_STREQ(findTypeRegistryRow('wobj', 'edit')->className, "CEditObject");
}

// A tag is matched as a whole 32-bit number. Trimming it on the way would lose rows such as 'PFC
// ', '_N1_' and 'hsi_', whose filler characters belong to the code.
TEST_F(TypeRegistryTest, BlanksAndUnderscoresArePartOfTheTag)
{
    CZavInstance factory;
    setTypeCreator('cont', 'PFC ', makeConsole);
    EXPECT_EQ(madeName(factory.CreateInstance('cont', 'PFC ')), "CPrecisionFlightControl");
    // 'PFC' with a NUL in place of the blank, at either end.
    EXPECT_EQ(factory.CreateInstance('cont', STag(0x50464300u)), nullptr);
    // Here the NUL comes first and the three letters move down one byte, so a match that ignored
    // padding at either end would fail one of these two checks.
    EXPECT_EQ(factory.CreateInstance('cont', STag(0x00504643u)), nullptr);
    EXPECT_STREQ(findTypeRegistryRow('subs', '_N1_')->className, "CN1Tachometer");
    EXPECT_STREQ(findTypeRegistryRow('gage', 'hsi_')->className, "CHorizontalSituationGauge");
}

// Each row decides what becomes of a std::bad_alloc from its callback: it turns into a
// VRK_WinException that names the class, or CreateInstance returns null.
TEST_F(TypeRegistryTest, FailedAllocationRaisesOrGivesNullByRow)
{
    CZavInstance factory;
    setTypeCreator('wobj', 'airp', outOfMemory);
    setTypeCreator('modl', 'bspm', outOfMemory);
    setTypeCreator('wobj', 'mobj', outOfMemory);
    setTypeCreator('subs', 'thro', outOfMemory);
    try {
        factory.CreateInstance('wobj', 'airp');
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test,
        // so it is not taken for the expected exception.
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "No memory for CAirport");
        // The class name goes into getMessage, while the text for the user is the shared
        // out-of-memory message.
        EXPECT_STREQ(e.getUserMessageText(), gMsgOutOfMemory);
    }
    try {
        factory.CreateInstance('modl', 'bspm');
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "No memory for CBSPModel");
    }
    // A caller asking for these rows must test for null, because nothing is thrown.
    EXPECT_EQ(factory.CreateInstance('wobj', 'mobj'), nullptr);
    EXPECT_EQ(factory.CreateInstance('subs', 'thro'), nullptr);

    int raising = 0;
    for (const STypeRegistryRow& row : gTypeRegistryRows) raising += row.noMemory == ENoMemory::kRaises;
    // The sum is 14: five of the 16 'wobj' rows, the three 'lnod' rows, the one 'ledg' row and the
    // five 'modl' rows. This line checks the total alone, not which rows make it up.
    EXPECT_EQ(raising, 5 + 3 + 1 + 5);  // five world objects, the route graph, the models
}

// Resets must run in pool order whatever order they were installed in, skip pools without one, and
// look up the installed callback again at each run.
TEST_F(TypeRegistryTest, InitFunctionsEmptyThePoolsInOrder)
{
    // Needed when the test runs more than once in one process, as the log is global.
    gResets.clear();
    // Installed as 4, 1, 3 with pool 2 left empty; the log has to follow the pool order, not the
    // order of these calls.
    setParticlePoolReset(EParticlePool::kFacetEffectGenerators, reset<4>);
    setParticlePoolReset(EParticlePool::kParticles, reset<1>);
    setParticlePoolReset(EParticlePool::kFacetEffects, reset<3>);
    {
        CZavInstance factory;
        factory.Initialize();
        EXPECT_EQ(gResets, (std::vector<int> { 1, 3, 4 }));
        // Installed after Initialize, so its 2 can only come from the second run.
        setParticlePoolReset(EParticlePool::kParticleGenerators, reset<2>);
        factory.RunInitFunctions();
        EXPECT_EQ(gResets, (std::vector<int> { 1, 3, 4, 1, 2, 3, 4 }));
        // Emptied while the factory still lives, so whatever reset the destructor called would
        // show up after the block.
        gResets.clear();
    }
    EXPECT_TRUE(gResets.empty());  // no kill functions
}

}  // namespace
