#pragma once
// The add-on services on the named parts of an object's articulated model:
// their position, rotation and placement, turning, showing and hiding them.
void installDLLPartServices();
