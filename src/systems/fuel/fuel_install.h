#pragma once
// The fuel system's part of the program's start-up: the vehicles' 'fman'
// item becomes a CFuelManager, and the fuel subsystem types get their
// creators.
void installFuelSystems();
