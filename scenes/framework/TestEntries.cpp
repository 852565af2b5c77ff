#include "scenes/framework/TestEntries.h"

#include "scenes/framework/Test.h"

#include <cstdlib>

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
