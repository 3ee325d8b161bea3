#pragma once
// The add-on services of the shell and the layers below it.
#include "shell/addons/dll_contract.h"

void fillShellDLLServices(SDLLServices& services);
