// A console demo: a small pyramid and a ball fall on the ground; their positions are printed
// once a simulated second until the world falls asleep.
#include "engine/qorvath.h"

#include <cstdio>

int main()
{
    qxWorld world(qxVec2(0.0f, -10.0f));

    qxBodyDef groundDef;
    qxBody* ground = world.CreateBody(&groundDef);
    qxEdgeShape edge;
    edge.Set(qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);

    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    const int rows = 5;
    for (int row = 0; row < rows; ++row)
    {
        for (int i = 0; i < rows - row; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            // Centres each row on x = 0: row 0 has five boxes from x = -2 to 2, row 4 a single one
            // at x = 0 and y = 4.5. The boxes are 1 wide and 1 high, so neighbours touch from the
            // start.
            bd.position.Set(-0.5f * (rows - row - 1) + i * 1.0f, 0.5f + row * 1.0f);
            world.CreateBody(&bd)->CreateFixture(&box, 5.0f);
        }
    }

    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxBodyDef ballDef;
    ballDef.type = dynamicBody;
    ballDef.position.Set(8.0f, 10.0f);
    qxBody* ball = world.CreateBody(&ballDef);
    qxFixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.restitution = 0.5f;
    ball->CreateFixture(&fd);

    std::printf("Qorvath %d.%d.%d demo: %d bodies\n", qx_version.major, qx_version.minor, qx_version.revision,
                world.GetBodyCount());
    // At most 1200 steps, or 20 simulated seconds. The test for sleep runs once every 60 steps, so
    // the loop can end only on a printed second.
    for (int step = 1; step <= 60 * 20; ++step)
    {
        world.Step(1.0f / 60.0f, 8, 3);
        if (step % 60 == 0)
        {
            int awake = 0;
            for (qxBody* b = world.GetBodyList(); b; b = b->GetNext())
            {
                awake += (b->GetType() == dynamicBody && b->IsAwake()) ? 1 : 0;
            }
            // The body list runs from newest to oldest. The ball was created last, so the body
            // after it is the last box made, the pyramid's top. Creating another body after the
            // ball would break this lookup.
            std::printf("t = %2d s  ball y = %6.3f  top box y = %6.3f  awake = %d\n", step / 60,
                        ball->GetPosition().y, world.GetBodyList()->GetNext()->GetPosition().y, awake);
            if (awake == 0)
            {
                std::printf("everything is asleep\n");
                break;
            }
        }
    }
    return 0;
}
