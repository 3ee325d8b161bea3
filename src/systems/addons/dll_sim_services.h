#pragma once
// The add-on services of the situation: its objects and their motion, the
// messages, the time of day and the run state.
void installDLLSimServices();
