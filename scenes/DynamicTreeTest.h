#pragma once

#include "engine/collision/qxDynamicTree.h"
#include "scenes/framework/Test.h"

#include <cstdlib>

// One box the scene keeps in its own tree.
struct DynamicTreeActor
{
    qxAABB aabb;    // the actor's real box; the tree holds a fat box around it
    float fraction; // where the ray met this box, 1 when it did not
    bool overlap;   // the box overlaps the query box
    int32 proxyId;  // -1 while the actor is out of the tree
};

// A dynamic tree driven on its own, without a world: 128 unit boxes, a box query and a ray cast every step, and
// random creation, destruction and motion of proxies on request.
class DynamicTreeTest : public Test
{
public:
    static constexpr int32 k_actorCount = 128;

    DynamicTreeTest()
    {
        m_worldExtent = 15.0f;
        m_proxyExtent = 0.5f;

        // The only scene that seeds the generator, so that its boxes are the same on every run.
        RandomSeed(888);

        for (int32 i = 0; i < k_actorCount; ++i)
        {
            DynamicTreeActor* actor = m_actors + i;
            GetRandomAABB(&actor->aabb);
            actor->fraction = 1.0f;
            actor->overlap = false;
            actor->proxyId = m_tree.CreateProxy(actor->aabb, actor);
        }

        float h = m_worldExtent;
        m_queryAABB.lower.Set(-3.0f, h - 4.0f);
        m_queryAABB.upper.Set(5.0f, h + 6.0f);

        m_rayCastInput.p1.Set(-5.0f, 5.0f + h);
        m_rayCastInput.p2.Set(7.0f, -4.0f + h);
        m_rayCastInput.maxFraction = 1.0f;

        m_rayCastOutput.normal.SetZero();
        m_rayCastOutput.fraction = 1.0f;
        m_rayActor = nullptr;

        m_automated = false;
    }

    static Test* Create() { return new DynamicTreeTest; }

    void Step(Settings* settings) override
    {
        (void)settings;

        m_rayActor = nullptr;
        for (DynamicTreeActor& actor : m_actors)
        {
            actor.fraction = 1.0f;
            actor.overlap = false;
        }

        if (m_automated)
        {
            for (int32 i = 0; i < k_actorCount / 4; ++i)
            {
                Action();
            }
        }

        m_tree.Query(this, m_queryAABB);
        m_tree.RayCast(this, m_rayCastInput);

        for (DynamicTreeActor& actor : m_actors)
        {
            if (actor.proxyId != qx_nullNode)
            {
                m_renderer.DrawAABB(&actor.aabb, ActorColor(actor));
            }
        }

        const qxColor gray(0.7f, 0.7f, 0.7f);
        m_renderer.DrawAABB(&m_queryAABB, gray);
        m_renderer.DrawSegment(m_rayCastInput.p1, m_rayCastInput.p2, gray);

        m_renderer.DrawPoint(m_rayCastInput.p1, 6.0f, qxColor(0.2f, 0.9f, 0.2f));
        m_renderer.DrawPoint(m_rayCastInput.p2, 6.0f, qxColor(0.9f, 0.2f, 0.2f));
        if (m_rayActor != nullptr)
        {
            qxVec2 p = m_rayCastInput.p1 + m_rayActor->fraction * (m_rayCastInput.p2 - m_rayCastInput.p1);
            m_renderer.DrawPoint(p, 6.0f, qxColor(0.2f, 0.2f, 0.9f));
        }

        m_renderer.DrawString(5, m_textY, "dynamic tree height = %d", m_tree.GetHeight());
        m_textY += k_textLineHeight;
    }

    std::vector<SceneKey> Keys() const override
    {
        return {
            {"a", "automatic moves on/off"}, {"c", "create a proxy"}, {"d", "destroy a proxy"}, {"m", "move proxies"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_automated = !m_automated;
            break;
        case 'c':
            CreateProxy();
            break;
        case 'd':
            DestroyProxy();
            break;
        case 'm':
            MoveProxy();
            break;
        default:
            break;
        }
    }

    // The tree's box query reports a leaf whose fat box overlaps the query box; the actor's own box decides.
    bool QueryCallback(int32 proxyId)
    {
        DynamicTreeActor* actor = static_cast<DynamicTreeActor*>(m_tree.GetUserData(proxyId));
        actor->overlap = qxTestOverlap(m_queryAABB, actor->aabb);
        return true;
    }

    // The tree's ray cast reports a leaf the ray may cross; a hit on the actor's own box clips the ray there, so the
    // ray actor left at the end is the closest.
    float RayCastCallback(const qxRayCastInput& input, int32 proxyId)
    {
        DynamicTreeActor* actor = static_cast<DynamicTreeActor*>(m_tree.GetUserData(proxyId));

        qxRayCastOutput output;
        bool hit = actor->aabb.RayCast(&output, input);

        if (hit)
        {
            m_rayCastOutput = output;
            m_rayActor = actor;
            m_rayActor->fraction = output.fraction;
            return output.fraction;
        }

        return input.maxFraction;
    }

    // Colour of an actor's box: red for the ray actor inside the query box, green for the ray actor, blue for the
    // others inside the query box, light grey for the rest.
    qxColor ActorColor(const DynamicTreeActor& actor) const
    {
        const bool rayActor = &actor == m_rayActor;
        if (rayActor && actor.overlap)
        {
            return qxColor(0.9f, 0.6f, 0.6f);
        }
        if (rayActor)
        {
            return qxColor(0.6f, 0.9f, 0.6f);
        }
        if (actor.overlap)
        {
            return qxColor(0.6f, 0.6f, 0.9f);
        }
        return qxColor(0.9f, 0.9f, 0.9f);
    }

    // A unit box with its lower corner anywhere in the scene's square.
    void GetRandomAABB(qxAABB* aabb)
    {
        qxVec2 w(2.0f * m_proxyExtent, 2.0f * m_proxyExtent);
        aabb->lower.x = RandomRange(-m_worldExtent, m_worldExtent);
        aabb->lower.y = RandomRange(0.0f, 2.0f * m_worldExtent);
        aabb->upper = aabb->lower + w;
    }

    // Shifts the box by up to half a unit on each axis, keeping its centre inside the scene's square.
    void MoveAABB(qxAABB* aabb)
    {
        qxVec2 d;
        d.x = RandomRange(-0.5f, 0.5f);
        d.y = RandomRange(-0.5f, 0.5f);
        aabb->lower += d;
        aabb->upper += d;

        qxVec2 c0 = aabb->GetCenter();
        qxVec2 min(-m_worldExtent, 0.0f);
        qxVec2 max(m_worldExtent, 2.0f * m_worldExtent);
        qxVec2 c = qxClamp(c0, min, max);

        aabb->lower += c - c0;
        aabb->upper += c - c0;
    }

    // Puts one randomly chosen actor that is out of the tree back in, at a random place; gives up after 128 tries.
    void CreateProxy()
    {
        for (int32 i = 0; i < k_actorCount; ++i)
        {
            int32 j = RandomNext() % k_actorCount;
            DynamicTreeActor* actor = m_actors + j;
            if (actor->proxyId == qx_nullNode)
            {
                GetRandomAABB(&actor->aabb);
                actor->proxyId = m_tree.CreateProxy(actor->aabb, actor);
                return;
            }
        }
    }

    // Takes one randomly chosen actor out of the tree; gives up after 128 tries.
    void DestroyProxy()
    {
        for (int32 i = 0; i < k_actorCount; ++i)
        {
            int32 j = RandomNext() % k_actorCount;
            DynamicTreeActor* actor = m_actors + j;
            if (actor->proxyId != qx_nullNode)
            {
                m_tree.DestroyProxy(actor->proxyId);
                actor->proxyId = qx_nullNode;
                return;
            }
        }
    }

    // Moves one randomly chosen actor that is in the tree; gives up after 128 tries.
    void MoveProxy()
    {
        for (int32 i = 0; i < k_actorCount; ++i)
        {
            int32 j = RandomNext() % k_actorCount;
            DynamicTreeActor* actor = m_actors + j;
            if (actor->proxyId == qx_nullNode)
            {
                continue;
            }

            qxAABB aabb0 = actor->aabb;
            MoveAABB(&actor->aabb);
            qxVec2 displacement = actor->aabb.GetCenter() - aabb0.GetCenter();
            m_tree.MoveProxy(actor->proxyId, actor->aabb, displacement);
            return;
        }
    }

    // One random change of the tree: mostly moves, now and then a creation or a destruction.
    void Action()
    {
        int32 choice = RandomNext() % 20;

        switch (choice)
        {
        case 0:
            CreateProxy();
            break;

        case 1:
            DestroyProxy();
            break;

        default:
            MoveProxy();
        }
    }

    float m_worldExtent;
    float m_proxyExtent;

    qxDynamicTree m_tree;
    qxAABB m_queryAABB;
    qxRayCastInput m_rayCastInput;
    qxRayCastOutput m_rayCastOutput;
    DynamicTreeActor* m_rayActor;
    DynamicTreeActor m_actors[k_actorCount];
    bool m_automated;
};
