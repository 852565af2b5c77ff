/*
 * Default pair filter that reads only the two fixtures' filter data, so swapping the fixtures
 * gives the same answer.
 */
#include "engine/dynamics/qxWorldCallbacks.h"

#include "engine/dynamics/qxFixture.h"

bool qxContactFilter::ShouldCollide(qxFixture* fixtureA, qxFixture* fixtureB)
{
    const qxFilter& filterA = fixtureA->GetFilterData();
    const qxFilter& filterB = fixtureB->GetFilterData();

    // A shared group overrides the category and mask bits.
    if (filterA.groupIndex == filterB.groupIndex && filterA.groupIndex != 0)
    {
        // Sharing group -3 refuses the pair, sharing 3 accepts it.
        return filterA.groupIndex > 0;
    }

    bool collide = (filterA.maskBits & filterB.categoryBits) != 0 && (filterA.categoryBits & filterB.maskBits) != 0;
    return collide;
}
