#pragma once

// The object factory's creators of the King faces.
void installKingGauges();
