#pragma once
// Gives the ATC goal rows of the object factory their creators and the root
// its services (clearance delivery, flight service, ATIS).
void installATCGoals();
