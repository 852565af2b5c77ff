#pragma once

#include "engine/collision/qxDistance.h"
#include "scenes/framework/Test.h"
#include "scenes/common/DropShapes.h"
#include "scenes/common/DroppedBodies.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/PolygonOutline.h"

// Highlights the first four fixtures the broad-phase reports that truly overlap a probe circle.
class PolyShapesCallback : public qxQueryCallback
{
public:
    static constexpr int k_maxHighlighted = 4;

    bool ReportFixture(qxFixture* fixture) override
    {
        if (m_hitCount == k_maxHighlighted)
        {
            return false;
        }

        qxBody* body = fixture->GetBody();
        const qxTransform& xf = body->GetTransform();
        if (!qxTestOverlap(fixture->GetShape(), 0, &m_probe, 0, xf, m_probeTransform))
        {
            return true;
        }

        Highlight(fixture, xf);
        ++m_hitCount;
        return true;
    }

    void Highlight(qxFixture* fixture, const qxTransform& xf)
    {
        const qxColor color(0.95f, 0.95f, 0.6f);
        switch (fixture->GetType())
        {
        case qxShape::circle:
        {
            const qxCircleShape* circle = static_cast<const qxCircleShape*>(fixture->GetShape());
            m_overlay->DrawCircle(qxMul(xf, circle->m_p), circle->m_radius, color);
            break;
        }
        case qxShape::polygon:
        {
            const qxPolygonShape* polygon = static_cast<const qxPolygonShape*>(fixture->GetShape());
            DrawPolygonOutline(m_overlay, *polygon, xf, color);
            break;
        }
        default:
            break;
        }
    }

    qxCircleShape m_probe;
    qxTransform m_probeTransform;
    qxDraw* m_overlay = nullptr;
    int32 m_hitCount = 0;
};

// Triangles, a needle, an octagon, boxes and circles dropped by key into a ring of 256 slots.
class PolyShapes : public Test
{
public:
    static constexpr int k_maxDropped = 256;
    static constexpr int k_dropShapeCount = k_dropPolygonCount;

    PolyShapes()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        SetDropShapes(m_dropShapes, &m_dropCircle);

        m_nextSlot = 0;
        for (qxBody*& body : m_dropped)
        {
            body = nullptr;
        }
    }

    static Test* Create() { return new PolyShapes; }

    // Drop shape k (0 to 3 the polygons, 4 the circle), reusing the oldest slot once the ring is full.
    void Drop(int k)
    {
        // Two draws in this order: x first, then the angle.
        const float x = RandomRange(-2.0f, 2.0f);
        const float angle = RandomRange(-qx_pi, qx_pi);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(x, 10.0f);
        bd.angle = angle;
        if (k == k_dropShapeCount)
        {
            bd.angularDamping = 0.02f;
        }
        qxFixtureDef fd = DropFixtureDef(m_dropShapes, &m_dropCircle, k, 1.0f);
        DropBodyIntoRing(m_world, m_dropped, &m_nextSlot, k_maxDropped, bd, fd);
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"12345", "drop a shape"}, {"a", "(de)activate some bodies"}, {"d", "destroy a body"}};
    }

    void Keyboard(unsigned char key) override
    {
        if (HandleDropKey(key, m_world, m_dropped, k_maxDropped, [this](int32 k) { Drop(k); }))
        {
            return;
        }
        if (key == 'a')
        {
            for (int i = 0; i < k_maxDropped; i += 2)
            {
                if (m_dropped[i] != nullptr)
                {
                    m_dropped[i]->SetActive(!m_dropped[i]->IsActive());
                }
            }
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        PolyShapesCallback callback;
        callback.m_probe.m_radius = 2.0f;
        callback.m_probe.m_p.Set(0.0f, 1.1f);
        callback.m_probeTransform.SetIdentity();
        callback.m_overlay = &m_renderer;

        qxAABB aabb;
        callback.m_probe.ComputeAABB(&aabb, callback.m_probeTransform, 0);
        m_world->QueryAABB(&callback, aabb);

        m_renderer.DrawCircle(callback.m_probe.m_p, callback.m_probe.m_radius, qxColor(0.4f, 0.7f, 0.8f));

        m_renderer.DrawString(5, m_textY, "Press 1-5 to drop stuff");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Press 'a' to (de)activate some bodies");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Press 'd' to destroy a body");
        m_textY += k_textLineHeight;
    }

    int32 m_nextSlot;
    qxBody* m_dropped[k_maxDropped];
    qxPolygonShape m_dropShapes[k_dropShapeCount];
    qxCircleShape m_dropCircle;
};
