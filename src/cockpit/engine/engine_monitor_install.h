#pragma once
// Registers the engine monitor's face, its CHT pointer and button ('pmem',
// 'mcht', 'mchb') and the cabin pressure controller and indicator ('cprk',
// 'cprs') as 'gage' types.
void installEngineMonitorGauges();
