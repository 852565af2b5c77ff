#pragma once

/// How an island's contact constraints are solved.
enum class qxSolverMode
{
    /// One constraint after another in the island's order: the engine's reference results.
    sequential,
    /// Constraints graph-coloured and solved side by side in SIMD lanes. Different bits from sequential, as the
    /// order of solving changes, but deterministic (see qxWideContactSolver.h).
    wide
};
