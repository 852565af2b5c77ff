#pragma once

#include "engine/foundation/qxSettings.h"

/// Sizes below which a phase of the step stays on the calling thread although the world has a task system: handing
/// out small work costs more than it saves. The results are the same either way. Measured with
/// bench/qxParallelStepBench.
struct qxParallelThresholds
{
    /// Bodies in the world, for solving the islands as tasks.
    int32 islandBodies = 2000;
    /// Bodies in the world, for the fixture boxes after the solve.
    int32 boxBodies = 2000;
    /// Contacts, for the manifold updates.
    int32 contacts = 4000;
    /// Proxies whose pairs are looked for, for the broad-phase queries.
    int32 movedProxies = 2000;

    /// Thresholds that send every world, however small, through the parallel code (for tests).
    static qxParallelThresholds Never()
    {
        qxParallelThresholds none;
        none.islandBodies = 0;
        none.boxBodies = 0;
        none.contacts = 0;
        none.movedProxies = 0;
        return none;
    }
};

/// The thresholds every world uses.
const qxParallelThresholds& qxGetParallelThresholds();
/// Sets them for every world; meant for start-up (tests set them to zero to send small worlds through the parallel
/// code), not for while worlds step on other threads.
void qxSetParallelThresholds(const qxParallelThresholds& thresholds);
