#pragma once
// Gives the navigation indicators' 'gage' types their classes: 'navg',
// 'ogrp', 'hsi_', 'nral', 'rmig', 'gslv', 'mngp' and 'sngp'.
void installNavigationGauges();
