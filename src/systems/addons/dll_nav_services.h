#pragma once
// The add-on services on the navigation data: the nearest loaded navaids,
// comm facilities and airports, searches of the navigation database and raw
// queries of its tables.
void installDLLNavServices();
