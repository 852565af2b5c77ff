#include "scenes/framework/TestEntries.h"

#include "scenes/framework/Test.h"

#include <cstdlib>
#include <cstring>

float rnd_1()
{
    // Scaled by the generator's own range so that the result stays in [0, 1].
    return static_cast<float>(RandomNext() / static_cast<double>(k_randomMax));
}

#include "scenes/AddPair.h"
#include "scenes/ApplyForce.h"
#include "scenes/BodyTypes.h"
#include "scenes/Breakable.h"
#include "scenes/Bridge.h"
#include "scenes/BulletTest.h"
#include "scenes/Cantilever.h"
#include "scenes/Car.h"
#include "scenes/Chain.h"
#include "scenes/CharacterCollision.h"
#include "scenes/CollisionFiltering.h"
#include "scenes/CollisionProcessing.h"
#include "scenes/CompoundShapes.h"
#include "scenes/Confined.h"
#include "scenes/ContinuousTest.h"
#include "scenes/ConvexHull.h"
#include "scenes/ConveyorBelt.h"
#include "scenes/Conveyors.h"
#include "scenes/DistanceTest.h"
#include "scenes/Dominos.h"
#include "scenes/DumpShell.h"
#include "scenes/DynamicTreeTest.h"
#include "scenes/EdgeShapes.h"
#include "scenes/EdgeTest.h"
#include "scenes/Gears.h"
#include "scenes/HovercarSuspension.h"
#include "scenes/Klavert.h"
#include "scenes/OneSidedPlatform.h"
#include "scenes/Pinball.h"
#include "scenes/PolyCollision.h"
#include "scenes/PolyShapes.h"
#include "scenes/Prismatic.h"
#include "scenes/Pulleys.h"
#include "scenes/Pyramid.h"
#include "scenes/RayCast.h"
#include "scenes/Revolute.h"
#include "scenes/RopeJoint.h"
#include "scenes/SensorTest.h"
#include "scenes/ShapeEditing.h"
#include "scenes/SliderCrank.h"
#include "scenes/SphereStack.h"
#include "scenes/StickyProjectiles.h"
#include "scenes/Tiles.h"
#include "scenes/TimeOfImpact.h"
#include "scenes/Trajectories.h"
#include "scenes/Tumbler.h"
#include "scenes/VaryingFriction.h"
#include "scenes/VaryingRestitution.h"
#include "scenes/VerticalStack.h"
#include "scenes/Web.h"

const CatalogEntry g_testEntries[] = {
    {"Hovercar suspension", kestro_HovercarSuspension::Create},
    {"Sticky projectiles", kestro_StickyProjectiles::Create},
    {"Trajectories", kestro_Trajectories::Create},
    {"Conveyor belts", kestro_Conveyors::Create},
    {"Ray-Cast", RayCast::Create},
    {"Conveyor Belt", ConveyorBelt::Create},
    {"Gears", Gears::Create},
    {"Convex Hull", ConvexHull::Create},
    {"Varying Restitution", VaryingRestitution::Create},
    {"Tumbler", Tumbler::Create},
    {"Tiles", Tiles::Create},
    {"Dump Shell", DumpShell::Create},
    {"Cantilever", Cantilever::Create},
    {"Character Collision", CharacterCollision::Create},
    {"Edge Test", EdgeTest::Create},
    {"Body Types", BodyTypes::Create},
    {"Shape Editing", ShapeEditing::Create},
    {"Car", Car::Create},
    {"Apply Force", ApplyForce::Create},
    {"Prismatic", Prismatic::Create},
    {"Vertical Stack", VerticalStack::Create},
    {"SphereStack", SphereStack::Create},
    {"Revolute", Revolute::Create},
    {"Pulleys", Pulleys::Create},
    {"Polygon Shapes", PolyShapes::Create},
    {"Web", Web::Create},
    {"RopeJoint", RopeJoint::Create},
    {"One-Sided Platform", OneSidedPlatform::Create},
    {"Pinball", Pinball::Create},
    {"Bullet Test", BulletTest::Create},
    {"Continuous Test", ContinuousTest::Create},
    {"Time of Impact", TimeOfImpact::Create},
    {"Confined", Confined::Create},
    {"Pyramid", Pyramid::Create},
    {"Klavert's Walker", Klavert::Create},
    {"Edge Shapes", EdgeShapes::Create},
    {"PolyCollision", PolyCollision::Create},
    {"Bridge", Bridge::Create},
    {"Breakable", Breakable::Create},
    {"Chain", Chain::Create},
    {"Collision Filtering", CollisionFiltering::Create},
    {"Collision Processing", CollisionProcessing::Create},
    {"Compound Shapes", CompoundShapes::Create},
    {"Distance Test", DistanceTest::Create},
    {"Dominos", Dominos::Create},
    {"Dynamic Tree", DynamicTreeTest::Create},
    {"Sensor Test", SensorTest::Create},
    {"Slider Crank", SliderCrank::Create},
    {"Varying Friction", VaryingFriction::Create},
    {"Add Pair Stress Test", AddPair::Create},
    {nullptr, nullptr},
};

const CatalogName g_testNames[] = {
    {"hovercar-suspension", kestro_HovercarSuspension::Create},
    {"sticky-projectiles", kestro_StickyProjectiles::Create},
    {"trajectories", kestro_Trajectories::Create},
    {"conveyor-belts", kestro_Conveyors::Create},
    {"ray-cast", RayCast::Create},
    {"conveyor-belt", ConveyorBelt::Create},
    {"gears", Gears::Create},
    {"convex-hull", ConvexHull::Create},
    {"varying-restitution", VaryingRestitution::Create},
    {"tumbler", Tumbler::Create},
    {"tiles", Tiles::Create},
    {"dump-shell", DumpShell::Create},
    {"cantilever", Cantilever::Create},
    {"character-collision", CharacterCollision::Create},
    {"edge-test", EdgeTest::Create},
    {"body-types", BodyTypes::Create},
    {"shape-editing", ShapeEditing::Create},
    {"car", Car::Create},
    {"apply-force", ApplyForce::Create},
    {"prismatic", Prismatic::Create},
    {"vertical-stack", VerticalStack::Create},
    {"sphere-stack", SphereStack::Create},
    {"revolute", Revolute::Create},
    {"pulleys", Pulleys::Create},
    {"polygon-shapes", PolyShapes::Create},
    {"web", Web::Create},
    {"rope-joint", RopeJoint::Create},
    {"one-sided-platform", OneSidedPlatform::Create},
    {"pinball", Pinball::Create},
    {"bullet-test", BulletTest::Create},
    {"continuous-test", ContinuousTest::Create},
    {"time-of-impact", TimeOfImpact::Create},
    {"confined", Confined::Create},
    {"pyramid", Pyramid::Create},
    {"klaverts-walker", Klavert::Create},
    {"edge-shapes", EdgeShapes::Create},
    {"poly-collision", PolyCollision::Create},
    {"bridge", Bridge::Create},
    {"breakable", Breakable::Create},
    {"chain", Chain::Create},
    {"collision-filtering", CollisionFiltering::Create},
    {"collision-processing", CollisionProcessing::Create},
    {"compound-shapes", CompoundShapes::Create},
    {"distance-test", DistanceTest::Create},
    {"dominos", Dominos::Create},
    {"dynamic-tree", DynamicTreeTest::Create},
    {"sensor-test", SensorTest::Create},
    {"slider-crank", SliderCrank::Create},
    {"varying-friction", VaryingFriction::Create},
    {"add-pair-stress-test", AddPair::Create},
    {nullptr, nullptr},
};

int CountTestEntries()
{
    int count = 0;
    while (g_testEntries[count].factory != nullptr)
    {
        ++count;
    }
    return count;
}

bool g_showArrowGraphic = true;
StickyProjectilesDebugDraw spDebugDraw;

const char* GetTestName(int index)
{
    if (index < 0 || index >= CountTestEntries())
    {
        return nullptr;
    }
    for (const CatalogName* entry = g_testNames; entry->factory != nullptr; ++entry)
    {
        if (entry->factory == g_testEntries[index].factory)
        {
            return entry->name;
        }
    }
    return nullptr;
}

int FindTestByName(const char* name)
{
    const int count = CountTestEntries();
    for (int i = 0; name != nullptr && i < count; ++i)
    {
        const char* own = GetTestName(i);
        if (own != nullptr && std::strcmp(own, name) == 0)
        {
            return i;
        }
    }
    return -1;
}
