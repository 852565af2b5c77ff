// A world stepped on a task system must come out bit for bit as without one, for any number of workers, and every
// callback must come in the same order with the same arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxSnapshot.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxThreadPool.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/StandardWorlds.h"
#include "tests/support/WorldFixture.h"

namespace
{
// No pool, then pools of these sizes.
const int kWorkerCounts[] = {0, 1, 2, 3, 4, 8};

// Small test worlds go through the parallel code too.
class ParallelStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qxGetParallelThresholds();
        qxSetParallelThresholds(qxParallelThresholds::Never());
    }

    void TearDown() override { qxSetParallelThresholds(m_saved); }

    // The pool for a worker count; null for 0.
    qxTaskSystem* Pool(int workers)
    {
        if (workers == 0)
        {
            return nullptr;
        }
        std::unique_ptr<qxThreadPool>& pool = m_pools[workers];
        if (!pool)
        {
            pool = std::make_unique<qxThreadPool>(workers);
        }
        return pool.get();
    }

private:
    qxParallelThresholds m_saved;
    std::map<int, std::unique_ptr<qxThreadPool>> m_pools;
};

// Columns of boxes on one ground: one island per column, all sharing the ground.
void BuildGrid(qxWorld* world)
{
    qxtest::AddGround(world, 60.0f);
    for (int column = 0; column < 12; ++column)
    {
        for (int row = 0; row < 8; ++row)
        {
            qxtest::AddBox(world, qxVec2(-20.0f + 1.5f * column, 0.5f + 1.0f * row), 0.5f, 0.5f);
        }
    }
}

void BuildPyramid(qxWorld* world)
{
    qxtest::AddPyramid(world, 20);
}

// Sleep, joints (a gear and a mouse joint among them), kinematic bodies carrying boxes, bullets, a sensor and a chain.
// Without the gear the islands are built on workers too.
void BuildMixedWorld(qxWorld* world, bool withGear)
{
    qxBody* ground = qxtest::AddGround(world, 50.0f);

    qxBodyDef chainDef;
    qxBody* bumps = world->CreateBody(&chainDef);
    qxVec2 vertices[] = {qxVec2(20.0f, 0.0f), qxVec2(24.0f, 1.0f), qxVec2(28.0f, 0.0f), qxVec2(32.0f, 2.0f)};
    qxChainShape chain;
    chain.CreateChain(vertices, 4);
    bumps->CreateFixture(&chain, 0.0f);

    // Resting stacks that fall asleep.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            qxtest::AddBox(world, qxVec2(-30.0f + 2.0f * column, 0.5f + 1.0f * row), 0.5f, 0.5f);
        }
    }

    // A kinematic platform carrying two boxes: it joins them into one island.
    qxBody* platform = qxtest::AddBox(world, qxVec2(-10.0f, 3.0f), 2.0f, 0.25f, kinematicBody);
    platform->SetLinearVelocity(qxVec2(0.5f, 0.0f));
    platform->SetAngularVelocity(0.1f);
    qxtest::AddBox(world, qxVec2(-11.0f, 3.8f), 0.5f, 0.5f);
    qxtest::AddBox(world, qxVec2(-9.0f, 3.8f), 0.5f, 0.5f);

    // A gear between a wheel and a rack, and a box dragged by a mouse joint.
    qxBody* wheel = qxtest::AddCircle(world, qxVec2(0.0f, 6.0f), 1.0f);
    qxRevoluteJointDef pin;
    pin.Initialize(ground, wheel, wheel->GetPosition());
    pin.enableMotor = true;
    pin.motorSpeed = 2.0f;
    pin.maxMotorTorque = 50.0f;
    qxJoint* wheelPin = world->CreateJoint(&pin);
    qxBody* rack = qxtest::AddBox(world, qxVec2(3.0f, 6.0f), 0.25f, 2.0f);
    qxPrismaticJointDef slide;
    slide.Initialize(ground, rack, rack->GetPosition(), qxVec2(0.0f, 1.0f));
    slide.enableLimit = true;
    slide.lowerTranslation = -2.0f;
    slide.upperTranslation = 2.0f;
    qxJoint* rackSlide = world->CreateJoint(&slide);
    if (withGear)
    {
        qxGearJointDef gear;
        gear.bodyA = wheel;
        gear.bodyB = rack;
        gear.joint1 = wheelPin;
        gear.joint2 = rackSlide;
        gear.ratio = 1.0f;
        world->CreateJoint(&gear);
    }

    qxBody* dragged = qxtest::AddBox(world, qxVec2(8.0f, 1.0f), 0.5f, 0.5f);
    qxMouseJointDef md;
    md.bodyA = ground;
    md.bodyB = dragged;
    md.target = dragged->GetPosition();
    md.maxForce = 200.0f;
    qxMouseJoint* mouse = static_cast<qxMouseJoint*>(world->CreateJoint(&md));
    mouse->SetTarget(qxVec2(12.0f, 4.0f));

    // Bullets into a wall, and a fast ball onto the chain.
    qxtest::AddBox(world, qxVec2(45.0f, 3.0f), 0.25f, 3.0f, staticBody);
    for (int i = 0; i < 3; ++i)
    {
        qxBody* bullet = qxtest::AddCircle(world, qxVec2(35.0f, 1.0f + 1.5f * i), 0.2f, dynamicBody, 2.0f);
        bullet->SetBullet(true);
        bullet->SetLinearVelocity(qxVec2(200.0f, 0.0f));
    }
    qxBody* fast = qxtest::AddCircle(world, qxVec2(26.0f, 10.0f), 0.3f);
    fast->SetLinearVelocity(qxVec2(0.0f, -120.0f));

    // A sensor that boxes fall through.
    qxBodyDef sensorDef;
    sensorDef.position.Set(-20.0f, 2.0f);
    qxBody* sensorBody = world->CreateBody(&sensorDef);
    qxCircleShape zone;
    zone.m_radius = 1.5f;
    qxFixtureDef zoneDef;
    zoneDef.shape = &zone;
    zoneDef.isSensor = true;
    sensorBody->CreateFixture(&zoneDef);
    qxtest::AddBox(world, qxVec2(-20.0f, 6.0f), 0.4f, 0.4f);
}

struct NamedWorld
{
    const char* name;
    std::function<void(qxWorld*)> build;
    int steps;
    // The joint world's bodies have no fixtures, so it has no contacts to hear about.
    bool contacts;
};

const NamedWorld kWorlds[] = {
    {"grid", BuildGrid, 240, true},
    {"pyramid", BuildPyramid, 240, true},
    {"standard", qxtest::BuildStandardWorld, 600, true},
    {"joints", qxtest::BuildJointWorld, 240, false},
    {"mixed", [](qxWorld* world) { BuildMixedWorld(world, true); }, 400, true},
    {"mixed, no gear", [](qxWorld* world) { BuildMixedWorld(world, false); }, 400, true},
};

// Names a fixture by its body's and its own place in the lists, the same in every copy of a world.
std::string FixtureName(const qxWorld* world, const qxFixture* fixture)
{
    int bodyIndex = 0;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext(), ++bodyIndex)
    {
        int fixtureIndex = 0;
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext(), ++fixtureIndex)
        {
            if (f == fixture)
            {
                return std::to_string(bodyIndex) + "." + std::to_string(fixtureIndex);
            }
        }
    }
    return "?";
}

uint32_t Bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

// Hears every callback, contact filter included, and writes each with its arguments as one line of text.
class TranscriptListener : public RecordingListener, public qxContactFilter
{
public:
    explicit TranscriptListener(qxWorld* world) : m_world(world) {}

    bool ShouldCollide(qxFixture* fixtureA, qxFixture* fixtureB) override
    {
        bool collide = qxContactFilter::ShouldCollide(fixtureA, fixtureB);
        m_text << "filter " << FixtureName(m_world, fixtureA) << " " << FixtureName(m_world, fixtureB) << " " << collide
               << "\n";
        return collide;
    }

    // Every recorded event since the last call, as text, after the filter calls in between.
    void Flush()
    {
        for (const Event& e : events)
        {
            m_text << KindName(e.kind) << " " << FixtureName(m_world, e.fixtureA) << " "
                   << FixtureName(m_world, e.fixtureB) << " " << e.pointCount << " " << e.oldPointCount << " "
                   << e.touching;
            for (int i = 0; i < e.impulseCount; ++i)
            {
                m_text << " " << Bits(e.normalImpulses[i]) << "/" << Bits(e.tangentImpulses[i]);
            }
            m_text << "\n";
        }
        events.clear();
    }

    std::string Text() const { return m_text.str(); }

private:
    qxWorld* m_world;
    std::ostringstream m_text;
};

// What a run produced: the hash after every step and, with a listener, the callbacks in order.
struct StepRecord
{
    std::vector<uint64_t> hashes;
    std::string transcript;
};

// With a listener, one that also changes its own island's bodies in PostSolve when asked.
StepRecord RunWorld(const NamedWorld& world, qxTaskSystem* tasks, bool listen, bool pushInPostSolve,
                    const std::function<qxTaskSystem*(int)>& tasksAtStep = nullptr)
{
    qxWorld w(qxVec2(0.0f, -10.0f));
    w.SetTaskSystem(tasks);
    world.build(&w);

    TranscriptListener transcript(&w);
    if (listen)
    {
        w.SetContactListener(&transcript);
        w.SetContactFilter(&transcript);
    }

    // Pushes the contact's dynamic body a little: a body of the island being reported.
    struct Pusher : qxContactListener
    {
        TranscriptListener* inner;
        void BeginContact(qxContact* c) override { inner->BeginContact(c); }
        void EndContact(qxContact* c) override { inner->EndContact(c); }
        void PreSolve(qxContact* c, const qxManifold* m) override { inner->PreSolve(c, m); }
        void PostSolve(qxContact* c, const qxContactImpulse* impulse) override
        {
            inner->PostSolve(c, impulse);
            qxBody* body = c->GetFixtureB()->GetBody();
            if (body->GetType() == dynamicBody && impulse->count > 0 && impulse->normalImpulses[0] > 0.5f)
            {
                body->SetLinearVelocity(body->GetLinearVelocity() + qxVec2(0.01f, 0.0f));
            }
        }
    } pusher;
    pusher.inner = &transcript;
    if (pushInPostSolve)
    {
        w.SetContactListener(&pusher);
    }

    StepRecord run;
    for (int i = 0; i < world.steps; ++i)
    {
        if (tasksAtStep)
        {
            w.SetTaskSystem(tasksAtStep(i));
        }
        qxtest::StepWorld(&w);
        run.hashes.push_back(qxtest::HashWorld(&w));
        transcript.Flush();
    }
    run.transcript = transcript.Text();
    return run;
}

// The first step whose hash differs, or -1.
int FirstDifference(const StepRecord& expected, const StepRecord& actual)
{
    for (size_t i = 0; i < expected.hashes.size() && i < actual.hashes.size(); ++i)
    {
        if (expected.hashes[i] != actual.hashes[i])
        {
            return static_cast<int>(i);
        }
    }
    return expected.hashes.size() == actual.hashes.size() ? -1 : static_cast<int>(expected.hashes.size());
}

TEST_F(ParallelStepTest, EveryWorkerCountGivesTheSameWorldEveryStep)
{
    for (const NamedWorld& world : kWorlds)
    {
        StepRecord single = RunWorld(world, nullptr, false, false);
        for (int workers : kWorkerCounts)
        {
            StepRecord run = RunWorld(world, Pool(workers), false, false);
            EXPECT_EQ(-1, FirstDifference(single, run)) << world.name << " with " << workers << " workers";
        }
    }
}

// The wide solver colours each island on its own, so islands solved side by side give what they give alone.
TEST_F(ParallelStepTest, WideSolverGivesTheSameWorldForEveryWorkerCount)
{
    for (const NamedWorld& world : kWorlds)
    {
        if (!world.contacts)
        {
            continue;
        }
        NamedWorld wide = world;
        wide.build = [&world](qxWorld* w)
        {
            w->SetSolverMode(qxSolverMode::wide);
            world.build(w);
        };
        StepRecord single = RunWorld(wide, nullptr, false, false);
        for (int workers : kWorkerCounts)
        {
            StepRecord run = RunWorld(wide, Pool(workers), false, false);
            EXPECT_EQ(-1, FirstDifference(single, run)) << world.name << " (wide) with " << workers << " workers";
        }
    }
}

TEST_F(ParallelStepTest, RecordedHashesHoldWithWorkers)
{
    struct Recorded
    {
        const NamedWorld& world;
        uint64_t hash;
    };
    const Recorded recorded[] = {{kWorlds[2], 0xca2998feb06ab6dcull}, {kWorlds[3], 0x6423d62aabf66dd4ull}};
    for (const Recorded& r : recorded)
    {
        for (int workers : kWorkerCounts)
        {
            StepRecord run = RunWorld(r.world, Pool(workers), false, false);
            EXPECT_EQ(r.hash, run.hashes.back())
                << r.world.name << " with " << workers << " workers: " << std::hex << run.hashes.back();
        }
    }
}

TEST_F(ParallelStepTest, ListenerAndFilterHearTheSameCallbacksInTheSameOrder)
{
    for (const NamedWorld& world : kWorlds)
    {
        StepRecord single = RunWorld(world, nullptr, true, false);
        EXPECT_EQ(world.contacts, !single.transcript.empty()) << world.name;
        for (int workers : kWorkerCounts)
        {
            StepRecord run = RunWorld(world, Pool(workers), true, false);
            EXPECT_EQ(-1, FirstDifference(single, run)) << world.name << " with " << workers << " workers";
            EXPECT_TRUE(single.transcript == run.transcript) << world.name << " with " << workers << " workers";
        }
    }
}

TEST_F(ParallelStepTest, PostSolveMayChangeItsOwnIsland)
{
    for (const NamedWorld& world : kWorlds)
    {
        StepRecord single = RunWorld(world, nullptr, true, true);
        StepRecord untouched = RunWorld(world, nullptr, false, false);
        // The listener does change the world.
        EXPECT_EQ(world.contacts, untouched.hashes.back() != single.hashes.back()) << world.name;
        for (int workers : kWorkerCounts)
        {
            StepRecord run = RunWorld(world, Pool(workers), true, true);
            EXPECT_EQ(-1, FirstDifference(single, run)) << world.name << " with " << workers << " workers";
            EXPECT_TRUE(single.transcript == run.transcript) << world.name << " with " << workers << " workers";
        }
    }
}

TEST_F(ParallelStepTest, SwitchingThePoolBetweenStepsChangesNothing)
{
    qxTaskSystem* pools[] = {nullptr, Pool(3), Pool(8), nullptr, Pool(2)};
    for (const NamedWorld& world : kWorlds)
    {
        StepRecord single = RunWorld(world, nullptr, true, false);
        StepRecord switched = RunWorld(world, nullptr, true, false, [&](int step) { return pools[(step / 7) % 5]; });
        EXPECT_EQ(-1, FirstDifference(single, switched)) << world.name;
        EXPECT_TRUE(single.transcript == switched.transcript) << world.name;
    }
}

// The default thresholds keep small worlds on the calling thread and still give the same bits.
// A restore makes every contact anew without destroying the old ones one by one: the step after it must not take
// the contacts the step before kept for the list.
TEST_F(ParallelStepTest, RestoringASnapshotBetweenStepsGivesTheUninterruptedWorld)
{
    for (const NamedWorld& world : kWorlds)
    {
        qxWorld w(qxVec2(0.0f, -10.0f));
        w.SetTaskSystem(Pool(4));
        world.build(&w);
        for (int i = 0; i < 60; ++i)
        {
            w.Step(1.0f / 60.0f, 8, 3);
        }
        const std::vector<uint8_t> saved = qxSaveSnapshot(w);
        std::vector<uint64_t> uninterrupted;
        for (int i = 0; i < 30; ++i)
        {
            w.Step(1.0f / 60.0f, 8, 3);
            uninterrupted.push_back(qxtest::HashWorld(&w));
        }

        ASSERT_TRUE(qxRestoreSnapshot(w, saved.data(), saved.size())) << world.name;
        for (int i = 0; i < 30; ++i)
        {
            w.Step(1.0f / 60.0f, 8, 3);
            ASSERT_EQ(uninterrupted[static_cast<size_t>(i)], qxtest::HashWorld(&w)) << world.name << ", step " << i;
        }
    }
}

TEST(ParallelStepDefaults, SmallAndLargeWorldsMatchWithDefaultThresholds)
{
    qxThreadPool pool(4);
    for (int columns : {2, 300})
    {
        auto build = [columns](qxWorld* w)
        {
            qxtest::AddGround(w, 300.0f);
            for (int c = 0; c < columns; ++c)
            {
                for (int r = 0; r < 10; ++r)
                {
                    qxtest::AddBox(w, qxVec2(-250.0f + 1.5f * c, 0.5f + r), 0.5f, 0.5f);
                }
            }
        };
        qxWorld single(qxVec2(0.0f, -10.0f));
        qxWorld parallel(qxVec2(0.0f, -10.0f));
        single.SetTaskSystem(nullptr);
        parallel.SetTaskSystem(&pool);
        build(&single);
        build(&parallel);
        for (int i = 0; i < 120; ++i)
        {
            qxtest::StepWorld(&single);
            qxtest::StepWorld(&parallel);
            ASSERT_EQ(qxtest::HashWorld(&single), qxtest::HashWorld(&parallel)) << columns << " columns, step " << i;
        }
    }
}

TEST(ParallelStepDefaults, TaskSystemIsKeptAndTheDefaultReachesNewWorlds)
{
    qxThreadPool pool(2);
    qxTaskSystem* saved = qxWorld::GetDefaultTaskSystem();
    qxWorld::SetDefaultTaskSystem(&pool);
    qxWorld world(qxVec2(0.0f, -10.0f));
    EXPECT_EQ(&pool, world.GetTaskSystem());
    qxWorld::SetDefaultTaskSystem(saved);
    world.SetTaskSystem(nullptr);
    EXPECT_EQ(nullptr, world.GetTaskSystem());
}
} // namespace
