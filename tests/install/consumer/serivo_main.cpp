// A program outside the project that writes a world with the installed serializer and reads it back.
#include "serializer/Serivo.h"

#include <cstdio>
#include <memory>

// The ball's name is stored in the serializer under the original body, so finding it on the copy
// shows that it travelled through the text.
int main()
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxBodyDef def;
    def.type = dynamicBody;
    def.position.Set(1.0f, 2.0f);
    qxBody* body = world.CreateBody(&def);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);

    Serivo serializer(false);
    serializer.setBodyName(body, "ball");
    const std::string text = serializer.writeToString(&world);
    std::unique_ptr<qxWorld> read(serializer.readFromString(text));
    if (read == nullptr || read->GetBodyCount() != 1)
    {
        return 1;
    }
    // The count of one checked above makes the list head the ball.
    qxBody* copy = read->GetBodyList();
    std::printf("serivo: %zu bytes, ball at (%.1f, %.1f)\n", text.size(), copy->GetPosition().x, copy->GetPosition().y);
    // No step has run, so gravity has not moved the ball, and 2.0 has an exact float value.
    return (serializer.getBodyName(copy) == "ball" && copy->GetPosition().y == 2.0f) ? 0 : 1;
}
