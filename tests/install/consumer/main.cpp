// A program outside the project: it sees only the installed umbrella header and library.
#include "engine/qorvath.h"

#include <cstdio>

int main()
{
    qxWorld world(qxVec2(0.0f, -10.0f));

    qxBodyDef groundDef;
    qxBody* ground = world.CreateBody(&groundDef);
    qxEdgeShape edge;
    edge.Set(qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);

    qxBodyDef boxDef;
    boxDef.type = dynamicBody;
    boxDef.position.Set(0.0f, 2.0f);
    qxBody* box = world.CreateBody(&boxDef);
    qxPolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    box->CreateFixture(&shape, 1.0f);

    for (int i = 0; i < 120; ++i)
    {
        world.Step(1.0f / 60.0f, 8, 3);
    }
    const float y = box->GetPosition().y;
    std::printf("version %d.%d.%d, box at %.3f\n", qx_version.major, qx_version.minor, qx_version.revision, y);
    // Resting on the edge: half a metre up, within the polygon skin.
    return (y > 0.45f && y < 0.55f) ? 0 : 1;
}
