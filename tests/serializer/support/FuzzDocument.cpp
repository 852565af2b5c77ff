#include "tests/serializer/support/FuzzDocument.h"

#include <memory>
#include <string>

#include "serializer/Serivo.h"

namespace qxtest
{
void FuzzDocument(const uint8_t* data, size_t size)
{
    Serivo serializer(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<qxWorld> world(serializer.readFromString(text));
    if (world == nullptr)
    {
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    for (bool plain : {true, false})
    {
        Serivo writer(plain);
        std::unique_ptr<qxWorld> again(writer.readFromString(writer.writeToString(world.get())));
        if (again != nullptr)
        {
            again->Step(1.0f / 60.0f, 8, 3);
        }
    }
}
} // namespace qxtest
