/*
 * Keeps a fixed table of tag pairs and lets other code attach the function that builds each pair's
 * class. The factory does not hold those functions directly: CZavInstance registers one generated
 * wrapper per row, and the wrapper looks in the row's slot of gCreators at the moment an object is
 * wanted. Creators can therefore be set, replaced or cleared before or after the factory is built.
 * The particle pool resets follow the same scheme, with gPoolResets as the slots and resetPool as
 * the wrappers that the factory's init pass runs. Both arrays stand outside the factory and
 * outlive it.
 */
#include "foundation/objects/type_registry.h"

#include <array>
#include <new>
#include <utility>

#include "foundation/errors/vrk_exception.h"

namespace {

// For rows with this rule createRow turns a failed allocation into a null result, so code that
// asks for such an object, for example 'wobj' 'plan', has to test what it gets.
constexpr ENoMemory kReturnsNull = ENoMemory::kReturnsNull;
// For rows with this rule a failed allocation is reported as an error that names the class: 'wobj'
// 'airp' gives "No memory for CAirport". A null result is still possible for them, because a row
// without a creator gives null whatever its rule says.
constexpr ENoMemory kRaises = ENoMemory::kRaises;

} // namespace

// The families, in the order of their first rows: 'wobj' world objects,
// 'came' cameras, 'cont' control devices, 'gage' cockpit gauges, 'obcd' the
// object editor, 'goal' AI and ATC goals, 'lnod' and 'ledg' route-planning
// nodes and edges, 'sway' flight-plan waypoints, 'ptcl' particles, 'engn'
// engines, 'aplt' autopilot loops, 'plgl' AI pilot goals, 'vlit' vehicle
// lights, 'subs' aircraft subsystems and instruments, 'modl' 3-D model kinds.
const STypeRegistryRow gTypeRegistryRows[kTypeRegistryRowCount] = {
    { 'wobj', 'mobj', "CModelObject", kReturnsNull },
    { 'wobj', 'comp', "CSimulatedObject", kReturnsNull },
    { 'wobj', 'edit', "CEditObject", kReturnsNull },
    { 'wobj', 'plan', "CAirplane", kReturnsNull },
    { 'wobj', 'airp', "CAirport", kRaises },
    { 'wobj', 'antn', "CAntenna", kRaises },
    { 'wobj', 'antp', "CAntennaPole", kRaises },
    { 'wobj', 'jmbo', "CJumboJet", kReturnsNull },
    { 'wobj', 'tpln', "TAirplane", kReturnsNull },
    { 'wobj', 'becn', "CAirportBeacon", kRaises },
    { 'wobj', 'wdsk', "CWindsock", kRaises },
    { 'wobj', 'anim', "CAnimatedObject", kReturnsNull },
    { 'wobj', 'atna', "CAntennaObject", kReturnsNull },
    { 'came', 'spot', "CSpotCam", kReturnsNull },
    { 'came', 'cock', "CCockpitCam", kReturnsNull },
    { 'came', 'obsv', "CObserverCam", kReturnsNull },
    { 'came', 'flyb', "CFlyByCam", kReturnsNull },
    { 'came', 'edit', "CEditorCam", kReturnsNull },
    { 'came', 'demo', "CDemoCam", kReturnsNull },
    { 'came', 'towr', "CTowerCam", kReturnsNull },
    { 'cont', 'keyb', "CKeyboardControl", kReturnsNull },
    { 'cont', 'joys', "CJoystickControl", kReturnsNull },
    { 'cont', 'PFC ', "CPrecisionFlightControl", kReturnsNull },
    { 'cont', 'airc', "CAirplaneControl", kReturnsNull },
    { 'gage', 'bgge', "CBitmapGauge", kReturnsNull },
    { 'gage', 'need', "CNeedleGauge", kReturnsNull },
    { 'gage', '2ned', "CTwoNeedleGauge", kReturnsNull },
    { 'gage', '3ned', "CThreeNeedleGauge", kReturnsNull },
    { 'gage', 'atti', "CAttitudeGauge", kReturnsNull },
    { 'gage', 'ghst', "CGhostGauge", kReturnsNull },
    { 'gage', 'hori', "CHorizonGauge", kReturnsNull },
    { 'gage', 'fdhz', "CFDHorizonGauge", kReturnsNull },
    { 'gage', 'aspd', "CAirspeedGauge", kReturnsNull },
    { 'gage', 'vspd', "CVerticalSpeedGauge", kReturnsNull },
    { 'gage', 'alti', "CAltimeterGauge", kReturnsNull },
    { 'gage', 'altr', "CRollingAltimeterGauge", kReturnsNull },
    { 'gage', 'turn', "CTurnCoordinatorGauge", kReturnsNull },
    { 'gage', 'slip', "CSlipIndicatorGauge", kReturnsNull },
    { 'gage', 'navg', "CNavigationGauge", kReturnsNull },
    { 'gage', 'gyro', "CDirectionalGyroGauge", kReturnsNull },
    { 'gage', 'nrdg', "CNavRadioGauge", kReturnsNull },
    { 'gage', 'swit', "CSimpleSwitchGauge", kReturnsNull },
    { 'gage', 'fswi', "CSimpleFloatSwitchGauge", kReturnsNull },
    { 'gage', 'dswi', "CDualSwitchGauge", kReturnsNull },
    { 'gage', 'knob', "CPushPullKnobGauge", kReturnsNull },
    { 'gage', 'tknb', "CTurnKnobGauge", kReturnsNull },
    { 'gage', 'fuel', "CFuelGauge", kReturnsNull },
    { 'gage', 'oilt', "COilTemperatureGauge", kReturnsNull },
    { 'gage', 'oilp', "COilPressureGauge", kReturnsNull },
    { 'gage', 'magn', "CBasicMagnetoSwitch", kReturnsNull },
    { 'gage', 'batt', "CBasicBatterySwitch", kReturnsNull },
    { 'gage', 'amms', "CAmmeterGauge", kReturnsNull },
    { 'gage', 'tach', "CTachometerGauge", kReturnsNull },
    { 'gage', 'dtch', "CDualTachometerGauge", kReturnsNull },
    { 'gage', 'vacu', "CVacuumGauge", kReturnsNull },
    { 'gage', 'aclk', "CAnalogClockGauge", kReturnsNull },
    { 'gage', 'adfg', "CBasicADFGauge", kReturnsNull },
    { 'gage', 'kn53', "CBasicKingNavRadioGauge", kReturnsNull },
    { 'gage', 'kn80', "CComplexKingNavRadioGauge", kReturnsNull },
    { 'gage', 'comm', "CCommRadioGauge", kReturnsNull },
    { 'gage', 'ky96', "CBasicKingCommRadioGauge", kReturnsNull },
    { 'gage', 'kt79', "CBasicKingTransponderGauge", kReturnsNull },
    { 'gage', 'comp', "CBasicCompassGauge", kReturnsNull },
    { 'gage', 'egtg', "CExhaustGasTempGauge", kReturnsNull },
    { 'gage', 'fflw', "CFuelFlowGauge", kReturnsNull },
    { 'gage', 'suct', "CSuctionGauge", kReturnsNull },
    { 'gage', 'ngrp', "CNavRadioGroup", kReturnsNull },
    { 'gage', 'cgrp', "CCommRadioGroup", kReturnsNull },
    { 'gage', 'atop', "CBasicKingAutopilotGauge", kReturnsNull },
    { 'gage', 'ogrp', "CNavGaugeGroup", kReturnsNull },
    { 'gage', 'prim', "CPrimerKnobGauge", kReturnsNull },
    { 'gage', 'sios', "CSimpleInOutStateSwitch", kReturnsNull },
    { 'gage', 'lios', "CLitInOutStateSwitch", kReturnsNull },
    { 'gage', 'cdcg', "CCessnaDigitalClockGauge", kReturnsNull },
    { 'gage', 'bdcg', "CBasicDigitalClockGauge", kReturnsNull },
    { 'gage', 'k155', "CBKNavCommKX155Gauge", kReturnsNull },
    { 'gage', 'kl89', "CBKGPSKLN89Gauge", kReturnsNull },
    { 'gage', 'kt76', "CBKXPDRKT76Gauge", kReturnsNull },
    { 'gage', 'kr87', "CBKADFKR87Gauge", kReturnsNull },
    { 'gage', 'ka14', "CBKKAP140Gauge", kReturnsNull },
    { 'gage', 'kma2', "CBKAudioKMA26Gauge", kReturnsNull },
    { 'gage', 'dual', "CDualKnob", kReturnsNull },
    { 'gage', 'shlk', "CSkyhawkLightKnob", kReturnsNull },
    { 'gage', 'hobb', "CHobbsMeterGauge", kReturnsNull },
    { 'gage', 'shfs', "CSkyhawkFuelSelector", kReturnsNull },
    { 'gage', 'njfs', "CNavajoFuelSelector", kReturnsNull },
    { 'gage', 'shet', "CSkyhawkElevatorTrim", kReturnsNull },
    { 'gage', 'shan', "CSkyhawkAnnunciatorPanel", kReturnsNull },
    { 'gage', 'shts', "CSkyhawkAnnunciatorTestSwitch", kReturnsNull },
    { 'gage', 'vsld', "CVerticalSliderGauge", kReturnsNull },
    { 'gage', 'namp', "CNavajoAmpsGauge", kReturnsNull },
    { 'gage', 'twhl', "CTrimWheelGauge", kReturnsNull },
    { 'gage', 'indi', "CIndicatorGauge", kReturnsNull },
    { 'gage', 'annc', "CAnnunciatorLightGauge", kReturnsNull },
    { 'gage', 'nral', "CNavajoRadarAltimeterGauge", kReturnsNull },
    { 'gage', 'hsi_', "CHorizontalSituationGauge", kReturnsNull },
    { 'gage', 'selt', "CSkyhawkELTSwitch", kReturnsNull },
    { 'gage', 'cswi', "CCoveredSwitchGauge", kReturnsNull },
    { 'gage', 'cbtn', "CCoveredLightButtonGauge", kReturnsNull },
    { 'gage', 'kf20', "CBKFC200Gauge", kReturnsNull },
    { 'gage', 'twhi', "CTrimWheelIndicatorGauge", kReturnsNull },
    { 'gage', 'mfss', "CMalibuFuelSelectSlider", kReturnsNull },
    { 'gage', 'find', "CFlapsIndicatorGauge", kReturnsNull },
    { 'gage', 'push', "CPushButtonGauge", kReturnsNull },
    { 'gage', 'dmei', "CDMEIndicatorGauge", kReturnsNull },
    { 'gage', 'dme2', "CDME2IndicatorGauge", kReturnsNull },
    { 'gage', 'wrad', "CWeatherRadarGauge", kReturnsNull },
    { 'gage', 'lbut', "CLightButtonGauge", kReturnsNull },
    { 'gage', 'pmem', "CMalibuEngineMonitorGauge", kReturnsNull },
    { 'gage', 'navr', "CGenericNavRadioGauge", kReturnsNull },
    { 'gage', 'comr', "CGenericCommRadioGauge", kReturnsNull },
    { 'gage', 'xpdr', "CGenericTransponderGauge", kReturnsNull },
    { 'gage', 'adf_', "CGenericADFRadioGauge", kReturnsNull },
    { 'gage', 'rmig', "CRMINeedleGauge", kReturnsNull },
    { 'gage', 'dgrg', "CDigitalReadoutGauge", kReturnsNull },
    { 'gage', 'drog', "CDigitsReadoutGauge", kReturnsNull },
    { 'gage', 'hspt', "CMomentaryHotSpotGauge", kReturnsNull },
    { 'gage', 'cprk', "CCabinPressureRateKnobGauge", kReturnsNull },
    { 'gage', 'cprs', "CCabinPressureGauge", kReturnsNull },
    { 'gage', 'mcht', "CMalibuCHTIndicatorGauge", kReturnsNull },
    { 'gage', 'mchb', "CMalibuCHTButtonGauge", kReturnsNull },
    { 'gage', 'mngp', "CMalibuNavGpsPanelGauge", kReturnsNull },
    { 'gage', 'mdcg', "CMalibuDigitalClockGauge", kReturnsNull },
    { 'gage', 'gslv', "CGyroSlavingGauge", kReturnsNull },
    { 'gage', 'vert', "CVerticalRateAltGauge", kReturnsNull },
    { 'gage', 'kf15', "CBKKFC150Gauge", kReturnsNull },
    { 'gage', 'elt_', "CTwoStateELTSwitch", kReturnsNull },
    { 'gage', 'flap', "CFlapsSwitchGauge", kReturnsNull },
    { 'gage', 'cpfd', "CCollinsPFDGauge", kReturnsNull },
    { 'gage', 'cnvd', "CCollinsNDGauge", kReturnsNull },
    { 'gage', 'crtu', "CCollinsRTUGauge", kReturnsNull },
    { 'gage', 'cadd', "CCollinsADGauge", kReturnsNull },
    { 'gage', 'cmnd', "CCollinsMNDGauge", kReturnsNull },
    { 'gage', 'sync', "CPropSyncFanGauge", kReturnsNull },
    { 'gage', 'llgr', "CLitLandingGearKnobGauge", kReturnsNull },
    { 'gage', 'tswi', "CTurnSwitchGauge", kReturnsNull },
    { 'gage', 'mcwb', "CMasterCautionButton", kReturnsNull },
    { 'gage', 'kafe', "CKAFireExtinguishButton", kReturnsNull },
    { 'gage', 'hbal', "CHorizonBallGauge", kReturnsNull },
    { 'gage', 'hsat', "CHawkerTemperatureAirSpeedGauge", kReturnsNull },
    { 'gage', 'ufms', "CUniversalFMSGauge", kReturnsNull },
    { 'gage', 'cesp', "CCollinsEFISSelectionPanel", kReturnsNull },
    { 'gage', 'brpg', "CBrakePressureGauge", kReturnsNull },
    { 'gage', 'happ', "CHawkerAPPanel", kReturnsNull },
    { 'gage', 'n1ng', "CN1NeedleGauge", kReturnsNull },
    { 'gage', 'lssg', "CLightSwitchSetGauge", kReturnsNull },
    { 'gage', 'cvsp', "CCollinsVSpeedPanel", kReturnsNull },
    { 'gage', 'rhfp', "CHawkerFirePanel", kReturnsNull },
    { 'gage', 'khfr', "CCollinsHFRadioGauge", kReturnsNull },
    { 'gage', 'mixt', "CMixtureKnobGauge", kReturnsNull },
    { 'gage', 'sngp', "CSkyhawkNavGpsPanelGauge", kReturnsNull },
    { 'gage', 'rock', "CRockerSwitchGauge", kReturnsNull },
    { 'gage', 'revt', "CReversibleThrottleKnob", kReturnsNull },
    { 'gage', 'apre', "CAnalogAltPreselectGauge", kReturnsNull },
    { 'gage', 'aoan', "CAOANeedleGauge", kReturnsNull },
    { 'gage', 'pair', "CSwitchPairGauge", kReturnsNull },
    { 'gage', 'tgrp', "CTransponderRadioGroup", kReturnsNull },
    { 'gage', 'agrp', "CADFRadioGroup", kReturnsNull },
    { 'obcd', 'obcd', "CObjectEditor", kReturnsNull },
    { 'goal', 'rept', "CGoalRepeat", kReturnsNull },
    { 'goal', 'fuel', "CAGoalFuel", kReturnsNull },
    { 'goal', 'mngn', "CAGoalEngines", kReturnsNull },
    { 'goal', 'refl', "CAGoalRefuel", kReturnsNull },
    { 'goal', 'lndn', "CAGoalLandNow", kReturnsNull },
    { 'goal', 'gsrv', "CAGoalGroundService", kReturnsNull },
    { 'goal', 'seng', "CAGoalStartEngines", kReturnsNull },
    { 'goal', 'ttto', "CAGoalTaxiToTakeoff", kReturnsNull },
    { 'goal', 'tkof', "CAGoalTakeoff", kReturnsNull },
    { 'goal', 'vorn', "CAGoalVORNav", kReturnsNull },
    { 'goal', 'vors', "CAGoalVORSteer", kReturnsNull },
    { 'goal', 'ndbn', "CAGoalNDBNav", kReturnsNull },
    { 'goal', 'ndbs', "CAGoalNDBSteer", kReturnsNull },
    { 'goal', 'rnvn', "CAGoalRNAVNav", kReturnsNull },
    { 'goal', 'rnvs', "CAGoalRNAVSteer", kReturnsNull },
    { 'goal', 'drkn', "CAGoalDeadReckon", kReturnsNull },
    { 'goal', 'goto', "CAGoalGoTo", kReturnsNull },
    { 'goal', 'apro', "CAGoalApproach", kReturnsNull },
    { 'goal', 'ttpk', "CAGoalTaxiToPark", kReturnsNull },
    { 'goal', 'arnd', "CAGoalRandom", kReturnsNull },
    { 'goal', 'ptrn', "CAGoalProcedureTurn", kReturnsNull },
    { 'goal', 'txvs', "CAGoalTaxiViaSegments", kReturnsNull },
    { 'goal', 'tele', "CAGoalTeleport", kReturnsNull },
    { 'goal', 'taxi', "CAGoalTaxi", kReturnsNull },
    { 'goal', 'aEnd', "CAGoalSelfTerminate", kReturnsNull },
    { 'goal', 'stnd', "CAGoalStandardLandingPattern", kReturnsNull },
    { 'goal', 'land', "CAGoalLand", kReturnsNull },
    { 'lnod', 'plwy', "CPlanWaypoint", kRaises },
    { 'lnod', 'plar', "CPlanAirport", kRaises },
    { 'lnod', 'plfx', "CPlanFix", kRaises },
    { 'ledg', 'plne', "CPlanEdge", kRaises },
    { 'sway', 'sarw', "CFPAirportWaypoint", kReturnsNull },
    { 'sway', 'snav', "CFPNavaidWaypoint", kReturnsNull },
    { 'sway', 'wywy', "CFPWaypointWaypoint", kReturnsNull },
    { 'sway', 'usrw', "CFPUserWaypoint", kReturnsNull },
    { 'ptcl', 'ptcl', "CParticle", kReturnsNull },
    { 'wobj', 'pgen', "CParticleGenerator", kReturnsNull },
    { 'ptcl', 'fcte', "CFacetEffect", kReturnsNull },
    { 'wobj', 'fctg', "CFacetEffectGenerator", kReturnsNull },
    { 'engn', 'engP', "CPlaneEngine", kReturnsNull },
    { 'engn', 'engC', "CCarEngine", kReturnsNull },
    { 'engn', 'Tprp', "CTurbopropEngine", kReturnsNull },
    { 'engn', 'Tfan', "CTurbofanEngine", kReturnsNull },
    { 'engn', 'eZnJ', "CEzJetEngine", kReturnsNull },
    { 'engn', 'Tapu', "CTurbineAPU", kReturnsNull },
    { 'aplt', 'aflp', "CAFlapHold", kReturnsNull },
    { 'aplt', 'abrk', "CABrakeHold", kReturnsNull },
    { 'aplt', 'ahdg', "CAHeadingHold", kReturnsNull },
    { 'aplt', 'ayaw', "CABankHold", kReturnsNull },
    { 'aplt', 'apit', "CAPitchHold", kReturnsNull },
    { 'aplt', 'aspd', "CASpeedHold", kReturnsNull },
    { 'aplt', 'aaoa', "CAAOAHold", kReturnsNull },
    { 'aplt', 'albs', "CALateralBeamSteering", kReturnsNull },
    { 'aplt', 'avbs', "CAVerticalBeamSteering", kReturnsNull },
    { 'aplt', 'aalt', "CAAltitudeHold", kReturnsNull },
    { 'aplt', 'aagl', "CAAGLHold", kReturnsNull },
    { 'aplt', 'avrh', "CAVerticalRateHold", kReturnsNull },
    { 'aplt', 'pspd', "CAPitchSpeedHold", kReturnsNull },
    { 'aplt', 'paoa', "CAPitchAOAHold", kReturnsNull },
    { 'aplt', 'pdmp', "CAPitchDamper", kReturnsNull },
    { 'aplt', 'cord', "CACoordinatedRudder", kReturnsNull },
    { 'aplt', 'gdss', "CAGroundSegmentSteering", kReturnsNull },
    { 'aplt', 'gnds', "CAGroundSteering", kReturnsNull },
    { 'aplt', 'ydmp', "CAYawDamper", kReturnsNull },
    { 'aplt', 'etrm', "CAElevatorTrim", kReturnsNull },
    { 'aplt', 'atrm', "CAAileronTrim", kReturnsNull },
    { 'aplt', 'rtrm', "CARudderTrim", kReturnsNull },
    { 'aplt', 'mach', "CAMachHold", kReturnsNull },
    { 'aplt', 'zhdg', "CAEzHeadingHold", kReturnsNull },
    { 'aplt', 'zyaw', "CAEzBankHold", kReturnsNull },
    { 'aplt', 'zpit', "CAEzPitchHold", kReturnsNull },
    { 'aplt', 'zspd', "CAEzSpeedHold", kReturnsNull },
    { 'aplt', 'zaoa', "CAEzAOAHold", kReturnsNull },
    { 'aplt', 'zlbs', "CAEzLateralBeamSteering", kReturnsNull },
    { 'aplt', 'zvbs', "CAEzVerticalBeamSteering", kReturnsNull },
    { 'aplt', 'zalt', "CAEzAltitudeHold", kReturnsNull },
    { 'aplt', 'zagl', "CAEzAGLHold", kReturnsNull },
    { 'aplt', 'zvrh', "CAEzVerticalRateHold", kReturnsNull },
    { 'aplt', 'zgds', "CAEzGroundSegmentSteering", kReturnsNull },
    { 'aplt', 'zgnd', "CAEzGroundSteering", kReturnsNull },
    { 'plgl', 'arrv', "CPilotArrive", kReturnsNull },
    { 'plgl', 'vfrl', "CPilotVFRLand", kReturnsNull },
    { 'plgl', 'ifra', "CPilotIFRApproach", kReturnsNull },
    { 'plgl', 'vfra', "CPilotVFRApproach", kReturnsNull },
    { 'plgl', 'flyt', "CPilotFlyTo", kReturnsNull },
    { 'plgl', 'dprt', "CPilotDepart", kReturnsNull },
    { 'plgl', 'tkof', "CPilotTakeoff", kReturnsNull },
    { 'plgl', 'txtk', "CPilotTaxiToTakeoff", kReturnsNull },
    { 'plgl', 'txpk', "CPilotTaxiToParking", kReturnsNull },
    { 'plgl', 'txsg', "CPilotTaxiViaSegments", kReturnsNull },
    { 'plgl', 'dead', "CPilotDeadReckon", kReturnsNull },
    { 'plgl', 'wrap', "CPilotVesperWrapper", kReturnsNull },
    { 'plgl', 'tran', "CPilotTransmitWaitAck", kReturnsNull },
    { 'plgl', 'ifrl', "CPilotIFRLand", kReturnsNull },
    { 'plgl', 'seng', "CPilotStartEngines", kReturnsNull },
    { 'goal', 'atop', "CGoalATCTop", kReturnsNull },
    { 'goal', 'tack', "CGoalTransmitWaitAck", kReturnsNull },
    { 'goal', 'traf', "CGoalSendTrafficUpdate", kReturnsNull },
    { 'goal', 'flfl', "CFlightFollowing", kReturnsNull },
    { 'goal', 'fllw', "CGoalFollowSegment", kReturnsNull },
    { 'goal', 'snag', "CGoalSquawkNag", kReturnsNull },
    { 'goal', 'fss_', "CGoalFlightService", kReturnsNull },
    { 'goal', 'cler', "CGoalClearance", kReturnsNull },
    { 'goal', 'atis', "CGoalATIS", kReturnsNull },
    { 'goal', 'gndc', "CGoalGroundControl", kReturnsNull },
    { 'goal', 'towr', "CGoalTower", kReturnsNull },
    { 'goal', 'dprt', "CGoalDeparture", kReturnsNull },
    { 'goal', 'ifra', "CGoalIFRApproach", kReturnsNull },
    { 'goal', 'vfra', "CGoalVFRApproach", kReturnsNull },
    { 'goal', 'vfrl', "CGoalVFRLanding", kReturnsNull },
    { 'goal', 'ifrl', "CGoalIFRLanding", kReturnsNull },
    { 'goal', 'mult', "CGoalMulticom", kReturnsNull },
    { 'vlit', 'rlit', "CRunningLight", kReturnsNull },
    { 'vlit', 'spot', "CSpotLight", kReturnsNull },
    { 'vlit', 'flsh', "CStrobeLight", kReturnsNull },
    { 'subs', 'alti', "CAltimeter", kReturnsNull },
    { 'subs', 'vsi_', "CVerticalSpeedIndicator", kReturnsNull },
    { 'subs', 'sped', "CAirspeedIndicator", kReturnsNull },
    { 'subs', 'atti', "CAttitudeIndicator", kReturnsNull },
    { 'subs', 'gyro', "CDirectionalGyro", kReturnsNull },
    { 'subs', 'turn', "CTurnCoordinater", kReturnsNull },
    { 'subs', 'mcmp', "CMagneticCompass", kReturnsNull },
    { 'subs', 'egag', "CEngineGage", kReturnsNull },
    { 'subs', 'fgag', "CFuelGage", kReturnsNull },
    { 'subs', 'tach', "CTachometer", kReturnsNull },
    { 'subs', 'flap', "CFlapControl", kReturnsNull },
    { 'subs', 'gear', "CGearControl", kReturnsNull },
    { 'subs', 'navg', "CNavigationGage", kReturnsNull },
    { 'subs', 'audp', "CAudioPanel", kReturnsNull },
    { 'subs', 'thro', "CThrottleControl", kReturnsNull },
    { 'subs', 'mixt', "CMixtureControl", kReturnsNull },
    { 'subs', 'blad', "CPropellerControl", kReturnsNull },
    { 'subs', 'prim', "CPrimeControl", kReturnsNull },
    { 'subs', 'bulb', "CExteriorLight", kReturnsNull },
    { 'subs', 'hild', "CHighLiftControl", kReturnsNull },
    { 'subs', 'dpnd', "CDependent", kReturnsNull },
    { 'subs', 'grlt', "CGearLight", kReturnsNull },
    { 'subs', 'carb', "CEngineAntiIce", kReturnsNull },
    { 'subs', 'rign', "CRotoryIgnitionSwitch", kReturnsNull },
    { 'subs', 'batt', "CBattery", kReturnsNull },
    { 'subs', 'natr', "CAlternator", kReturnsNull },
    { 'subs', 'amps', "CAmmeter", kReturnsNull },
    { 'subs', 'strt', "CStarterControl", kReturnsNull },
    { 'subs', 'neto', "CMagnetoControl", kReturnsNull },
    { 'subs', 'fsrc', "CFuelSource", kReturnsNull },
    { 'subs', 'ftnk', "CFuelTank", kReturnsNull },
    { 'subs', 'fflw', "CFuelflowGage", kReturnsNull },
    { 'subs', 'fprs', "CFuelPressureGage", kReturnsNull },
    { 'subs', 'fpsw', "CFuelPumpControl", kReturnsNull },
    { 'subs', 'edfp', "CEngineFuelPump", kReturnsNull },
    { 'subs', 'anlt', "CAnnunciatorLight", kReturnsNull },
    { 'subs', 'suct', "CSuctionGage", kReturnsNull },
    { 'subs', 'flpg', "CFlapGage", kReturnsNull },
    { 'subs', 'navi', "CNavRadio", kReturnsNull },
    { 'subs', 'rnav', "CRNavRadio", kReturnsNull },
    { 'subs', 'comm', "CCommRadio", kReturnsNull },
    { 'subs', 'xpdr', "CTransponder", kReturnsNull },
    { 'subs', 'adfr', "CAutoDirectionFinder", kReturnsNull },
    { 'subs', 'gpsr', "CKLN89GPSRadio", kReturnsNull },
    { 'subs', 'kx15', "CBKNavCommKX155Radio", kReturnsNull },
    { 'subs', 'kt76', "CBKXPDRKT76Radio", kReturnsNull },
    { 'subs', 'ka14', "CBKKAP140Radio", kReturnsNull },
    { 'subs', 'adio', "CAudioPanelRadio", kReturnsNull },
    { 'subs', 'lsst', "CLightSettingState", kReturnsNull },
    { 'subs', 'hobs', "CHobbsMeter", kReturnsNull },
    { 'subs', 'takt', "CTachTimer", kReturnsNull },
    { 'subs', 'oilP', "COilPressureGage", kReturnsNull },
    { 'subs', 'phsw', "CPitotHeatControl", kReturnsNull },
    { 'subs', 'sssw', "CStaticSourceControl", kReturnsNull },
    { 'subs', 'stal', "CStallWarning", kReturnsNull },
    { 'subs', 'brak', "CBrakeControl", kReturnsNull },
    { 'subs', 'grwn', "CGearWarning", kReturnsNull },
    { 'subs', 'doat', "CDigitalClockOATSystem", kReturnsNull },
    { 'subs', 'volt', "CVoltmeter", kReturnsNull },
    { 'subs', 'sync', "CSynchrophaser", kReturnsNull },
    { 'subs', 'sdic', "CSurfaceDeice", kReturnsNull },
    { 'subs', 'pdic', "CPropellerDeice", kReturnsNull },
    { 'subs', 'xfed', "CCrossfeedControl", kReturnsNull },
    { 'subs', 'oxyg', "COxygen", kReturnsNull },
    { 'subs', 'annr', "CAnnunciator", kReturnsNull },
    { 'subs', 'elts', "CEmergencyLocator", kReturnsNull },
    { 'subs', 'pzat', "CPressurization", kReturnsNull },
    { 'subs', '_N1_', "CN1Tachometer", kReturnsNull },
    { 'subs', '_N2_', "CN2Tachometer", kReturnsNull },
    { 'subs', 'torq', "CTorqueMeter", kReturnsNull },
    { 'subs', 'genr', "CGenerator", kReturnsNull },
    { 'subs', 'StIg', "CStarterIgniter", kReturnsNull },
    { 'subs', 'idle', "CIdleControl", kReturnsNull },
    { 'subs', 'eMnr', "CEngineMonitor", kReturnsNull },
    { 'subs', 'fmnt', "CFuelManagement", kReturnsNull },
    { 'subs', 'mark', "CMarkerPanel", kReturnsNull },
    { 'subs', 'dmep', "CDMEPanel", kReturnsNull },
    { 'subs', 'dme2', "CDME2Panel", kReturnsNull },
    { 'subs', 'wrdr', "CWeatherRadar", kReturnsNull },
    { 'subs', 'swst', "CSwitchSet", kReturnsNull },
    { 'subs', 'inds', "CIndicatorSet", kReturnsNull },
    { 'subs', 'cntr', "CContactor", kReturnsNull },
    { 'subs', 'flsh', "CFlasher", kReturnsNull },
    { 'subs', 'fire', "CFireSystem", kReturnsNull },
    { 'subs', 'fimb', "CFuelImbalance", kReturnsNull },
    { 'subs', 'cowl', "CCowlFlap", kReturnsNull },
    { 'subs', 'temp', "CTempControl", kReturnsNull },
    { 'subs', 'wipe', "CWiperControl", kReturnsNull },
    { 'subs', 'freq', "CFrequencyMeter", kReturnsNull },
    { 'subs', 'elvr', "CElevatorControl", kReturnsNull },
    { 'subs', 'ailr', "CAileronControl", kReturnsNull },
    { 'subs', 'rudr', "CRudderControl", kReturnsNull },
    { 'subs', 'etrm', "CElevatorTrimControl", kReturnsNull },
    { 'subs', 'atrm', "CAileronTrimControl", kReturnsNull },
    { 'subs', 'rtrm', "CRudderTrimControl", kReturnsNull },
    { 'subs', 'abrk', "CAirBrakeControl", kReturnsNull },
    { 'subs', 'trev', "CThrustReverseControl", kReturnsNull },
    { 'subs', 'tasd', "CTemperatureAirSpeedDisplay", kReturnsNull },
    { 'subs', 'cpfd', "CCollinsPFD", kReturnsNull },
    { 'subs', 'cnvd', "CCollinsND", kReturnsNull },
    { 'subs', 'cadd', "CCollinsAD", kReturnsNull },
    { 'subs', 'cmnd', "CCollinsMND", kReturnsNull },
    { 'subs', 'crtu', "CCollinsRTU", kReturnsNull },
    { 'subs', 'fAPU', "CAPUFuelSource", kReturnsNull },
    { 'subs', 'hifr', "CHFCommRadio", kReturnsNull },
    { 'subs', 'hist', "CHistory", kReturnsNull },
    { 'subs', 'aprs', "CPerformanceReserve", kReturnsNull },
    { 'subs', 'rbia', "CRudderBias", kReturnsNull },
    { 'subs', 'stlI', "CStallIdent", kReturnsNull },
    { 'subs', 'fosm', "CFastSlowMeter", kReturnsNull },
    { 'subs', 'ognd', "COnGroundMonitor", kReturnsNull },
    { 'subs', 'altm', "CAltitudeMonitor", kReturnsNull },
    { 'subs', 'spdm', "CSpeedMonitor", kReturnsNull },
    { 'subs', 'ests', "CEngineStatus", kReturnsNull },
    { 'subs', 'ignc', "CIgniterControl", kReturnsNull },
    { 'subs', 'vgps', "CVirtualGPS", kReturnsNull },
    { 'subs', 'nvrt', "CInverter", kReturnsNull },
    { 'subs', 'MrAp', "CAutopilotMasterPanel", kReturnsNull },
    { 'subs', 'appl', "CAutopilotPanel", kReturnsNull },
    { 'subs', 'K140', "CKAP140Panel", kReturnsNull },
    { 'subs', 'K150', "CKFC150Panel", kReturnsNull },
    { 'subs', 'K200', "CKFC200Panel", kReturnsNull },
    { 'subs', 'C065', "CAFCS65Panel", kReturnsNull },
    { 'subs', 'C085', "CAFCS85Panel", kReturnsNull },
    { 'subs', 'ufms', "CFMSys", kReturnsNull },
    { 'wobj', 'cldb', "CCollisionDebug", kReturnsNull },
    { 'modl', 'mrgl', "CMRGLModel", kRaises },
    { 'modl', 'artc', "CArticModel", kRaises },
    { 'modl', 'bspm', "CBSPModel", kRaises },
    { 'modl', 'sctr', "CScatteredCloudModel", kRaises },
    { 'modl', 'tess', "CTesselCloudModel", kRaises },
};

namespace {

// The callbacks the owning subsystems set, one per row.
std::array<CreationCallback, kTypeRegistryRowCount> gCreators {};

// One reset function per particle pool, indexed by the value of EParticlePool. The slots start out
// null, and resetPool skips a null slot, so a pool whose owner has set nothing is left alone.
std::array<InitKillFunction, kParticlePoolCount> gPoolResets {};

// The callback the factory holds for row I: it builds through whatever
// callback the row has when it is called, and applies the row's rule for a
// failed allocation.
template <size_t I> CStreamableObject* createRow()
{
    // Read on each call and not when the type is registered. This is what lets a subsystem set its
    // creator after the factory was built, and what makes a replaced creator take effect for the
    // next object without registering anything again.
    CreationCallback create = gCreators[I];
    // The factory knows every pair of the table from its construction, even those whose subsystem
    // has set no creator. Such a pair is found by FindInstanceReference but builds nothing.
    // CreateInstance and CreateFromFile then return null, and RegisterSpawn keeps no template.
    if (create == nullptr) return nullptr;
    // Only std::bad_alloc is handled here; another exception from the creator passes through to
    // whoever asked the factory for the object. The handler covers the whole call, so memory that
    // runs out inside the class's constructor counts the same as memory that runs out for the
    // object itself.
    try {
        // The new object passes straight to the caller, and the registry keeps no pointer to it.
        // In CInstance::CreateFromFile it goes into a smart pointer until its fields have been
        // read.
        return create();
    } catch (const std::bad_alloc&) {
        if (gTypeRegistryRows[I].noMemory == ENoMemory::kRaises)
            VRK_RAISE_F(gMsgOutOfMemory, "No memory for %s", gTypeRegistryRows[I].className);
        // Reached for rows marked kReturnsNull. The caller cannot tell this null from the one for
        // a row without a creator or for a pair that is not registered.
        return nullptr;
    }
}

// Builds the array of wrappers at compile time from a list of row numbers. A CreationCallback is a
// plain function pointer without arguments, so a wrapper cannot be told its row when it is called;
// the number has to be part of the function, which takes one instance of createRow per row.
template <size_t... I>
constexpr std::array<CreationCallback, sizeof...(I)> rowCallbacks(std::index_sequence<I...>)
{
    // The pack expands in order, so element i is the wrapper for row i: for the numbers 0, 1, 2
    // the result is createRow<0>, createRow<1>, createRow<2>. The constructor of CZavInstance
    // relies on this when it pairs a row's tags with the element of the same index.
    return { &createRow<I>... };
}

// The length follows kTypeRegistryRowCount, as do gTypeRegistryRows and gCreators. A row added to
// the table needs that count raised with it, as an array given more rows than its size does not
// compile; the wrappers and creator slots then follow by themselves. Inserting a row in the middle
// moves the later rows in step in the three arrays, because outside code names a row by its tags
// and not by its number.
constexpr std::array<CreationCallback, kTypeRegistryRowCount> kRowCallbacks =
    rowCallbacks(std::make_index_sequence<kTypeRegistryRowCount>());

// The counterpart of createRow for the pools: an InitKillFunction takes no argument either, so the
// pool number is part of the function. P must be below kParticlePoolCount, since it indexes the
// array without a test.
template <size_t P> void resetPool()
{
    // Looked up when the init pass runs, so a reset function set after the factory was built is
    // still called at the next pass. Initialize makes one such pass and each later call of
    // RunInitFunctions makes another, so a reset function must stand being called repeatedly,
    // including before its pool was ever used.
    if (gPoolResets[P] != nullptr) gPoolResets[P]();
}

// Turns a tag pair into the row number that the parallel arrays share, or -1 for a pair that is
// not in the table. The three lookup functions below go through it, so they agree on which row a
// pair means.
int rowIndex(const STag& base, const STag& sub)
{
    // A plain search from the top, and the first match wins. RegisterType also keeps the first
    // registration of a pair, so if a pair stood in the table twice, both the creator slot and the
    // factory would use the upper row and the lower one would stay out of reach.
    for (size_t i = 0; i < kTypeRegistryRowCount; ++i) {
        // Both tags have to match, because subtypes repeat between families: 'spot' is CSpotCam
        // under 'came' and CSpotLight under 'vlit'. The pair 'came' 'spot' fails on the thirteen
        // 'wobj' rows at the top, numbers 0 to 12, and matches at 13.
        if (base == gTypeRegistryRows[i].baseType && sub == gTypeRegistryRows[i].subType)
            return static_cast<int>(i);
    }
    // A negative number, since 0 is a real row ('wobj' 'mobj'). Callers must test for it before
    // converting to size_t, where -1 would become a huge index.
    return -1;
}

} // namespace

// Tells whether a pair is known at all, apart from whether something can build it yet. The pointer
// leads into the constant table, so the caller must not delete it and it stays valid when a
// factory is destroyed.
const STypeRegistryRow* findTypeRegistryRow(const STag& base, const STag& sub)
{
    int index = rowIndex(base, sub);
    // Row 0 is a valid answer, so the test is for a negative index and not for zero.
    return index < 0 ? nullptr : &gTypeRegistryRows[index];
}

// Called by the subsystem that owns the class. The result says only whether the pair is in the
// table; it does not tell whether a creator was there before or whether the new one is null.
bool setTypeCreator(const STag& base, const STag& sub, CreationCallback create)
{
    int index = rowIndex(base, sub);
    // An unknown pair changes nothing. A new type therefore needs a row in the table first;
    // setting a creator cannot add one, and the caller learns of a mistyped tag only by looking at
    // this result.
    if (index < 0) return false;
    // Replaces whatever was set, so the last call for a pair wins, the opposite of RegisterType,
    // where the first one does. Passing null clears the slot, and the pair then builds nothing
    // until a creator is set again. Spawn templates read earlier stay as they are, since they are
    // finished objects and are cloned without the creator.
    gCreators[static_cast<size_t>(index)] = create;
    return true;
}

// Gives back the function that was set, for example to keep it while another takes its place. It
// is not the wrapper the factory holds, so calling it directly skips the row's rule for a failed
// allocation and lets std::bad_alloc through.
CreationCallback getTypeCreator(const STag& base, const STag& sub)
{
    int index = rowIndex(base, sub);
    // Null has two meanings here: the pair is not in the table, or its row has no creator.
    // findTypeRegistryRow tells them apart.
    return index < 0 ? nullptr : gCreators[static_cast<size_t>(index)];
}

// Sets the function that the factory's init pass calls for one pool, replacing the one before;
// null switches the call off. Nothing is run here: the function is first called at the next
// RunInitFunctions.
void setParticlePoolReset(EParticlePool pool, InitKillFunction reset)
{
    size_t index = static_cast<size_t>(pool);
    // A value outside the pools is dropped without a sign, as there is no result to test. The
    // conversion to size_t makes one comparison enough, because a negative value would turn into a
    // very large index and fail it too.
    if (index < kParticlePoolCount) gPoolResets[index] = reset;
}

// Fills the factory completely while it is being built, so types can be looked up before
// Initialize is called. The creators need not be set yet, as what gets registered are the
// wrappers, which are the same for every CZavInstance.
CZavInstance::CZavInstance()
{
    // Registers in table order, which becomes the search order of FindInstanceReference, so pairs
    // near the top are found after fewer comparisons. RegisterType is virtual, but during this
    // constructor a class derived from CZavInstance is not yet in place, so its override would not
    // be called here.
    for (size_t i = 0; i < kTypeRegistryRowCount; ++i)
        RegisterType(gTypeRegistryRows[i].baseType, gTypeRegistryRows[i].subType, kRowCallbacks[i]);
    // The pairs run in the order they are added, so pool 0 is reset first and pool 3 last. The
    // kill side is null, which the destructor of CInstance skips: destroying the factory leaves
    // the pools as they are.
    AddInitKill(resetPool<0>, nullptr);
    AddInitKill(resetPool<1>, nullptr);
    AddInitKill(resetPool<2>, nullptr);
    // The pool numbers are written out because a template argument must be a constant. A further
    // pool needs its own line here as well as a slot in gPoolResets; with the slot alone its reset
    // function would be stored but never called.
    AddInitKill(resetPool<3>, nullptr);
}

// The base destructor frees the references and the templates. The creators and pool resets that
// were set remain, so a factory built later works with them without the subsystems setting them
// again.
CZavInstance::~CZavInstance() = default;

// Left empty because the constructor has registered the table already, so Initialize goes straight
// on to the init functions. Repeating the registration here would be harmless for the types, which
// RegisterType skips when known, but AddInitKill does not look for duplicates and would make each
// pool reset run twice per pass.
void CZavInstance::RegisterTypes() { }
