#pragma once

#include "engine/dynamics/contacts/internal/qxWideContactBatch.h"
#include "engine/dynamics/qxTimeStep.h"

class qxContactSolver;

/// SIMD widths the wide contact solver can run at.
enum class qxSolverLanes
{
    /// One constraint at a time, in portable C++ (WebAssembly, processors other than x86-64).
    scalar = 1,
    /// Four lanes of SSE2.
    sse2 = 4,
    /// Eight lanes of AVX2, where the processor has it.
    avx2 = 8
};

/// The widest lanes this processor runs, asked once.
qxSolverLanes qxGetSupportedSolverLanes();

/// The lanes wide solvers use from now on: the widest supported unless qxSetSolverLanes chose narrower ones.
qxSolverLanes qxGetSolverLanes();

/// Chooses the lanes (for comparisons and benchmarks), clamped to what the processor supports; returns the lanes
/// in use. Not for use while a world steps on another thread.
qxSolverLanes qxSetSolverLanes(qxSolverLanes lanes);

/// Most colours of one island's contacts; the rest are solved one by one after them.
constexpr int32 qx_wideColorLimit = 16;

/// The contact solver of qxSolverMode::wide. It takes over the velocity part of a qxContactSolver whose
/// constraints are initialised (InitializeVelocityConstraints), with the same per-point mathematics: warm
/// starting, friction then normal, the two-point block, restitution as velocity bias. The constraints are
/// graph-coloured in the island's order (bodies a contact cannot move, static and kinematic ones, do not count as
/// shared: a contact never writes them), and each colour is solved in batches of 4 or 8 lanes with the same point
/// count. Constraints that find no colour are solved one by one, in the island's order, after the colours.
///
/// Determinism: the colours and batches depend only on the island's contacts and their order, and the
/// constraints of one colour share no body they move, so each constraint gets the same bits whatever lane or
/// batch it sits in. Results are therefore identical for scalar, SSE2 and AVX2 lanes, on any machine with
/// IEEE single precision and the engine's sine and cosine; they differ from qxSolverMode::sequential.
/// The solver uses no workers itself and shares nothing between islands, so results do not depend on how many
/// workers step the world either.
/// The position pass runs in the same colours and batches, with a lane sine and cosine (qxLaneTrig.inl);
/// time-of-impact sub-steps stay on the sequential solver.
class qxWideContactSolver
{
public:
    explicit qxWideContactSolver(qxContactSolver* solver);
    ~qxWideContactSolver();

    qxWideContactSolver(const qxWideContactSolver&) = delete;
    qxWideContactSolver& operator=(const qxWideContactSolver&) = delete;

    void WarmStart();
    void SolveVelocityConstraints();
    /// Copies the accumulated impulses back into the sequential solver's constraints, which store and report them.
    void StoreImpulses();
    /// One position iteration, colour by colour in the same batches; true when no point is deeper than three
    /// times the linear slop (a NaN separation counts as too deep).
    bool SolvePositionConstraints();

    /// Colours used by the island's contacts.
    int32 GetColorCount() const { return m_colorCount; }
    /// Contacts solved one by one after the colours.
    int32 GetOverflowCount() const { return m_overflow.count; }

private:
    void Build();

    qxContactSolver* m_solver;
    qxSolverLanes m_lanes;
    int32 m_colorCount;
    // The colours' batches, in colour order.
    qxWideBatchSet m_batches;
    // The overflow: one constraint per batch.
    qxWideBatchSet m_overflow;
    // Scratch of the colouring, kept to free in stack order.
    int32* m_sharedBodies;
    uint32* m_bodyMasks;
    int32* m_colors;
};
