/*
 * Keeps one shared set of thresholds; the getter returns a reference, so later changes show
 * through it.
 */
#include "engine/foundation/qxParallelThresholds.h"

namespace
{
qxParallelThresholds qx_parallelThresholds;
} // namespace

const qxParallelThresholds& qxGetParallelThresholds()
{
    return qx_parallelThresholds;
}

void qxSetParallelThresholds(const qxParallelThresholds& thresholds)
{
    qx_parallelThresholds = thresholds;
}
