#pragma once
// Joins the cockpit manager to the vehicle ('ckmg' of the vehicle file), to
// the cockpit camera, to the situation's mouse and to its window classes
// ('cpit'). Part of installCockpit().
void installCockpitHooks();
