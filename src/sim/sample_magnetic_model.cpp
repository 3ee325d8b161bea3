/*
 * Saves the coefficient text unchanged in the data folder and turns a failed write into an
 * exception.
 */
#include "sim/sample_magnetic_model.h"

#include "foundation/errors/vrk_exception.h"
#include "sim/sample_world.h"

void writeSampleMagneticModel()
{
    if (!writeSampleFile("data\\MAGVAR.DAT", sampleMagneticModelText()))
        VRK_RAISE("Cannot write the sample magnetic model", gMsgFileWriteError);
}
