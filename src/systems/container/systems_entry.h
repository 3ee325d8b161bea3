#pragma once
// Installs the vehicle's 'elec' entry (the system container) and the
// airplane's whole-systems hooks.
void installSystemsContainer();
// The checklist window's reads of the vehicle's checklists ('elec' entry).
void installChecklistReads();
