#pragma once

#include "engine/collision/qxTimeOfImpact.h"
#include "scenes/framework/Test.h"
#include "scenes/common/PolygonOutline.h"

// Time of impact of a small box spinning past a long one, from a sweep recorded in a real game. No bodies: the
// scene calls the collision layer directly every step.
class TimeOfImpact : public Test
{
public:
    TimeOfImpact()
    {
        m_shapeA.SetAsBox(25.0f, 5.0f);
        m_shapeB.SetAsBox(2.5f, 2.5f);
    }

    static Test* Create() { return new TimeOfImpact; }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        qxSweep sweepA;
        sweepA.localCenter.SetZero();
        sweepA.center0.Set(24.0f, -60.0f);
        sweepA.center = sweepA.center0;
        sweepA.angle0 = 2.95f;
        sweepA.angle = sweepA.angle0;
        sweepA.alpha0 = 0.0f;

        // Angles of many turns, as the game had accumulated them.
        qxSweep sweepB;
        sweepB.localCenter.SetZero();
        sweepB.center0.Set(53.474274f, -50.252514f);
        sweepB.angle0 = 513.36676f;
        sweepB.center.Set(54.595478f, -51.083473f);
        sweepB.angle = 513.6278f;
        sweepB.alpha0 = 0.0f;

        qxTOIInput input;
        input.proxyA.Set(&m_shapeA, 0);
        input.proxyB.Set(&m_shapeB, 0);
        input.sweepA = sweepA;
        input.sweepB = sweepB;
        input.tMax = 1.0f;

        qxTOIOutput output;
        qxTimeOfImpact(&output, &input);

        m_renderer.DrawString(5, m_textY, "toi = %g", output.t);
        m_textY += k_textLineHeight;

        m_renderer.DrawString(5, m_textY, "max toi iters = %d, max root iters = %d", qx_toiMaxIters,
                              qx_toiMaxRootIters);
        m_textY += k_textLineHeight;

        // Drawn from the sweeps as given; the time of impact normalized only its own copies.
        DrawSweptPolygon(m_shapeA, sweepA, 0.0f, qxColor(0.9f, 0.9f, 0.9f));
        DrawSweptPolygon(m_shapeB, sweepB, 0.0f, qxColor(0.5f, 0.9f, 0.5f));
        DrawSweptPolygon(m_shapeB, sweepB, output.t, qxColor(0.5f, 0.7f, 0.9f));
        DrawSweptPolygon(m_shapeB, sweepB, 1.0f, qxColor(0.9f, 0.5f, 0.5f));
    }

    qxPolygonShape m_shapeA;
    qxPolygonShape m_shapeB;

private:
    void DrawSweptPolygon(const qxPolygonShape& shape, const qxSweep& sweep, float fraction, const qxColor& color)
    {
        qxTransform xf;
        sweep.GetTransform(&xf, fraction);
        DrawPolygonOutline(&m_renderer, shape, xf, color);
    }
};
