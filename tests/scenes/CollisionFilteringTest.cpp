#include "scenes/CollisionFiltering.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace
{

class CollisionFilteringFixture : public SceneFixture<CollisionFiltering>
{
protected:
    void SetUp() override
    {
        SceneFixture<CollisionFiltering>::SetUp();
        Name();
    }

    // Names every dynamic fixture by its shape and size.
    void Name()
    {
        byName.clear();
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() != dynamicBody)
            {
                continue;
            }
            qxFixture* f = b->GetFixtureList();
            const qxShape* shape = f->GetShape();
            std::string name;
            if (shape->GetType() == qxShape::circle)
            {
                name = shape->m_radius == 1.0f ? "small circle" : "large circle";
            }
            else
            {
                const qxPolygonShape* p = static_cast<const qxPolygonShape*>(shape);
                float width = 0.0f;
                for (int i = 0; i < p->m_count; ++i)
                {
                    width = std::max(width, p->m_vertices[i].x);
                }
                if (p->m_count == 3)
                {
                    name = width == 1.0f ? "small triangle" : "large triangle";
                }
                else if (width == 0.5f)
                {
                    name = "slider box";
                }
                else
                {
                    name = width == 1.0f ? "small box" : "large box";
                }
            }
            byName[name] = f;
        }
    }

    qxFixture* F(const std::string& name) { return byName.at(name); }

    std::map<std::string, qxFixture*> byName;
};

} // namespace

TEST_F(CollisionFilteringFixture, FixturesCarryTheFilterTable)
{
    struct Row
    {
        const char* name;
        uint16 category, mask;
        int16 group;
        float x, y, restitution;
    };
    const Row rows[] = {
        {"small triangle", 0x0002, 0xFFFF, 1, -5.0f, 2.0f, 0.0f},
        {"large triangle", 0x0002, 0xFFFF, -1, -5.0f, 6.0f, 0.0f},
        {"small box", 0x0004, 0xFFFD, 1, 0.0f, 2.0f, 0.1f},
        {"large box", 0x0004, 0xFFFD, -1, 0.0f, 6.0f, 0.1f},
        {"small circle", 0x0008, 0xFFFF, 1, 5.0f, 2.0f, 0.0f},
        {"large circle", 0x0008, 0xFFFF, -1, 5.0f, 6.0f, 0.0f},
        {"slider box", 0x0001, 0xFFFF, 0, -5.0f, 10.0f, 0.0f},
    };
    ASSERT_EQ(byName.size(), 7u);
    for (const Row& r : rows)
    {
        const qxFixture* f = F(r.name);
        EXPECT_EQ(f->GetFilterData().categoryBits, r.category) << r.name;
        EXPECT_EQ(f->GetFilterData().maskBits, r.mask) << r.name;
        EXPECT_EQ(f->GetFilterData().groupIndex, r.group) << r.name;
        EXPECT_EQ(f->GetDensity(), 1.0f) << r.name;
        EXPECT_FLOAT_EQ(f->GetRestitution(), r.restitution) << r.name;
        EXPECT_EQ(f->GetBody()->GetPosition().x, r.x) << r.name;
        EXPECT_EQ(f->GetBody()->GetPosition().y, r.y) << r.name;
        EXPECT_EQ(f->GetBody()->IsFixedRotation(), std::string(r.name) == "large triangle") << r.name;
    }

    // The slider: a prismatic joint from the large triangle to the slider box.
    const qxJoint* joint = scene->m_world->GetJointList();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), prismaticJoint);
    EXPECT_EQ(joint->GetBodyA(), F("large triangle")->GetBody());
    EXPECT_EQ(joint->GetBodyB(), F("slider box")->GetBody());
    const qxPrismaticJoint* slider = static_cast<const qxPrismaticJoint*>(joint);
    EXPECT_TRUE(slider->IsLimitEnabled());
    EXPECT_EQ(slider->GetLowerLimit(), -1.0f);
    EXPECT_EQ(slider->GetUpperLimit(), 1.0f);
    EXPECT_FALSE(slider->IsMotorEnabled());
}

TEST_F(CollisionFilteringFixture, DefaultFilterDecidesEveryPair)
{
    // Same positive group always, same negative group never, otherwise category against mask.
    struct Pair
    {
        const char* a;
        const char* b;
        bool collide;
    };
    const Pair pairs[] = {
        {"small triangle", "small box", true},      {"small triangle", "small circle", true},
        {"small box", "small circle", true},        {"large triangle", "large box", false},
        {"large triangle", "large circle", false},  {"large box", "large circle", false},
        {"small triangle", "large triangle", true}, {"small box", "large box", true},
        {"small circle", "large circle", true},     {"small triangle", "large box", false},
        {"large triangle", "small box", false},     {"small triangle", "large circle", true},
        {"large triangle", "small circle", true},   {"small box", "large circle", true},
        {"large box", "small circle", true},        {"slider box", "small triangle", true},
        {"slider box", "large triangle", true},     {"slider box", "large box", true},
        {"slider box", "small circle", true},
    };
    qxContactFilter filter;
    for (const Pair& p : pairs)
    {
        EXPECT_EQ(filter.ShouldCollide(F(p.a), F(p.b)), p.collide) << p.a << " / " << p.b;
        EXPECT_EQ(filter.ShouldCollide(F(p.b), F(p.a)), p.collide) << p.b << " / " << p.a;
    }
    // Jointed bodies that do not collide-connect never touch, whatever the filter says.
    EXPECT_FALSE(F("slider box")->GetBody()->ShouldCollide(F("large triangle")->GetBody()));
}

TEST_F(CollisionFilteringFixture, DroppedShapesRestOnWhatTheyCollideWithAndFallThroughTheRest)
{
    // The base stands on the ground at x = 20; the dropped shape starts 6 above it.
    struct Case
    {
        const char* dropped;
        const char* base;
        bool restsOnBase;
    };
    const Case cases[] = {
        {"small triangle", "small box", true},  {"small triangle", "large box", false},
        {"large triangle", "large box", false}, {"large triangle", "small box", false},
        {"small circle", "large box", true},    {"large circle", "large box", false},
        {"large box", "small box", true},
    };
    for (const Case& c : cases)
    {
        SetUp();
        // The slide's joint goes, and everything moves out of the way, far apart on the ground.
        scene->m_world->DestroyJoint(scene->m_world->GetJointList());
        float parkX = -35.0f;
        for (auto& entry : byName)
        {
            entry.second->GetBody()->SetTransform(qxVec2(parkX, 3.0f), 0.0f);
            parkX += 6.0f;
        }
        // The base settles on the ground first; the shape then drops from 2 above its top.
        qxBody* base = F(c.base)->GetBody();
        qxBody* dropped = F(c.dropped)->GetBody();
        base->SetTransform(qxVec2(20.0f, 3.0f), 0.0f);
        Step(90);
        const float top = base->GetFixtureList()->GetAABB(0).upper.y;
        const float below = dropped->GetPosition().y - dropped->GetFixtureList()->GetAABB(0).lower.y;
        dropped->SetTransform(qxVec2(20.0f, top + 2.0f + below), 0.0f);
        dropped->SetAwake(true);
        Step(150);

        // Resting on the ground puts a shape's lowest point at 0; resting on the base lifts it.
        qxAABB box = dropped->GetFixtureList()->GetAABB(0);
        if (c.restsOnBase)
        {
            EXPECT_GT(box.lower.y, 0.5f) << c.dropped << " on " << c.base;
        }
        else
        {
            EXPECT_LT(box.lower.y, 0.2f) << c.dropped << " through " << c.base;
        }
    }
}
