#pragma once
// Gives the vehicle's equipment table its suspension ('sspm'), variable-load
// ('vLdm') and pitot-static ('psys') entries: the wheel, load and port
// classes, created for a vehicle when its file names them. installVehicles
// calls it.
void installWheelsLoadsAndPorts();
