#pragma once
// The aircraft systems' part of the program's start-up: the creators of the
// 'subs' types in the object factory and the hooks the systems fill. Every
// subsystem family adds its creators and hooks here.
void installSystems();
