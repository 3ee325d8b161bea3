#include "cockpit/king/king_gauges_install.h"

#include <new>

#include "cockpit/king/king_adf_gauge.h"
#include "cockpit/king/king_navcomm_gauge.h"
#include "cockpit/king/king_radio_gauges.h"
#include "cockpit/king/king_transponder_gauges.h"
#include "foundation/objects/type_registry.h"

namespace {

template <class T> CStreamableObject* createKingGauge() { return new (std::nothrow) T; }

} // namespace

void installKingGauges()
{
    setTypeCreator('gage', 'kn53', &createKingGauge<CBasicKingNavRadioGauge>);
    setTypeCreator('gage', 'kn80', &createKingGauge<CComplexKingNavRadioGauge>);
    setTypeCreator('gage', 'k155', &createKingGauge<CBKNavCommKX155Gauge>);
    setTypeCreator('gage', 'kt76', &createKingGauge<CBKXPDRKT76Gauge>);
    setTypeCreator('gage', 'kt79', &createKingGauge<CBasicKingTransponderGauge>);
    setTypeCreator('gage', 'kr87', &createKingGauge<CBKADFKR87Gauge>);
    setTypeCreator('gage', 'ky96', &createKingGauge<CBasicKingCommRadioGauge>);
}
