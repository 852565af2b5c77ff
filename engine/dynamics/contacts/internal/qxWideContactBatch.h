#pragma once

#include "engine/foundation/qxSettings.h"

// Structure-of-arrays layout of the wide contact solver's batches. A batch holds `width` constraints of one colour
// with the same point count; every field below is `width` consecutive floats, one per lane.

/// Fields of a whole constraint, as in qxContactVelocityConstraint.
enum qxWideField
{
    qx_wideInvMassA,
    qx_wideInvIA,
    qx_wideInvMassB,
    qx_wideInvIB,
    qx_wideNormalX,
    qx_wideNormalY,
    qx_wideFriction,
    qx_wideTangentSpeed,
    // K and normalMass of the two-point block, column by column.
    qx_wideKXX,
    qx_wideKXY,
    qx_wideKYX,
    qx_wideKYY,
    qx_wideMassXX,
    qx_wideMassXY,
    qx_wideMassYX,
    qx_wideMassYY,
    qx_widePoint0
};

/// Fields of one point, as in qxContactVelocityPoint; point j's start at qx_widePoint0 + j * qx_widePointFieldCount.
enum qxWidePointField
{
    qx_wideRAX,
    qx_wideRAY,
    qx_wideRBX,
    qx_wideRBY,
    qx_wideNormalImpulse,
    qx_wideTangentImpulse,
    qx_wideNormalMass,
    qx_wideTangentMass,
    qx_wideVelocityBias,
    qx_widePointFieldCount
};

constexpr int32 qx_wideFieldCount = qx_widePoint0 + 2 * qx_widePointFieldCount;

/// Fields of the position pass, as in qxContactPositionConstraint; the masses are the velocity fields'. Point j's
/// local point is at qx_widePosLocalPoint0X + 2 * j.
enum qxWidePositionField
{
    qx_widePosLocalCenterAX,
    qx_widePosLocalCenterAY,
    qx_widePosLocalCenterBX,
    qx_widePosLocalCenterBY,
    qx_widePosLocalNormalX,
    qx_widePosLocalNormalY,
    qx_widePosLocalPointX,
    qx_widePosLocalPointY,
    qx_widePosLocalPoint0X,
    qx_widePosLocalPoint0Y,
    qx_widePosLocalPoint1X,
    qx_widePosLocalPoint1Y,
    qx_widePosRadiusA,
    qx_widePosRadiusB,
    // The manifold's type: 0 circles, 1 face of A, 2 face of B (an empty lane is 0 with every other field 0).
    qx_widePosType,
    // The points to correct, 1 or 2 (0 in an empty lane): the manifold's, which the velocity pass may have lowered.
    qx_widePosPointCount,
    qx_widePositionFieldCount
};

/// Integer fields per lane: the bodies' island indices, whether the constraint may write each body (not for bodies
/// it cannot move, nor for empty lanes), and the constraint's index in the scalar solver (-1 for an empty lane).
enum qxWideLaneField
{
    qx_wideIndexA,
    qx_wideIndexB,
    qx_wideWritesA,
    qx_wideWritesB,
    qx_wideConstraint,
    qx_wideLaneFieldCount
};

/// Batches of one width, solved in order.
struct qxWideBatchSet
{
    int32 width;
    int32 count;
    // count * qx_wideFieldCount * width.
    float* floats;
    // count * qx_wideLaneFieldCount * width.
    int32* lanes;
    // count * qx_widePositionFieldCount * width.
    float* positionFloats;
    // 1 or 2 for each batch.
    int32* pointCounts;
    // The most points a lane of the batch corrects in the position pass.
    int32* positionPointCounts;

    float* Floats(int32 batch) const { return floats + batch * qx_wideFieldCount * width; }
    float* PositionFloats(int32 batch) const { return positionFloats + batch * qx_widePositionFieldCount * width; }
    int32* Lanes(int32 batch) const { return lanes + batch * qx_wideLaneFieldCount * width; }
};
