/*
 * Registers a creator for each of the seven King faces under the 'gage' type, keyed by the face's
 * four-character code. The code alone decides which class is built, so each pairing must match the
 * code the gauge data uses.
 */
#include "cockpit/king/king_gauges_install.h"

#include <new>

#include "cockpit/king/king_adf_gauge.h"
#include "cockpit/king/king_navcomm_gauge.h"
#include "cockpit/king/king_radio_gauges.h"
#include "cockpit/king/king_transponder_gauges.h"
#include "foundation/objects/type_registry.h"

void installKingGauges()
{
    setTypeCreator('gage', 'kn53', &createOfType<CBasicKingNavRadioGauge>);
    setTypeCreator('gage', 'kn80', &createOfType<CComplexKingNavRadioGauge>);
    setTypeCreator('gage', 'k155', &createOfType<CBKNavCommKX155Gauge>);
    setTypeCreator('gage', 'kt76', &createOfType<CBKXPDRKT76Gauge>);
    setTypeCreator('gage', 'kt79', &createOfType<CBasicKingTransponderGauge>);
    setTypeCreator('gage', 'kr87', &createOfType<CBKADFKR87Gauge>);
    setTypeCreator('gage', 'ky96', &createOfType<CBasicKingCommRadioGauge>);
}
