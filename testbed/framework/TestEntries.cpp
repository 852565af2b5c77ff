#include "testbed/framework/TestEntries.h"

#include "testbed/framework/Test.h"

#include <cstdlib>

float rnd_1()
{
    // Scaled by the generator's own range so that the result stays in [0, 1] whatever RAND_MAX is.
    return static_cast<float>(rand() / static_cast<double>(RAND_MAX));
}

#include "testbed/scenes/Conveyors.h"
#include "testbed/scenes/HovercarSuspension.h"

const CatalogEntry g_testEntries[] = {
    {"Hovercar suspension", kestro_HovercarSuspension::Create},
    {"Conveyor belts", kestro_Conveyors::Create},
    {nullptr, nullptr},
};

// Walks the table until it meets an empty factory; the title is not looked at. The 50 scenes give
// 50, so valid indices run from 0 to 49 and index 50 is the terminator. A row with a null factory
// in the middle would hide all rows after it, and without the terminator the loop would run past
// the array.
int CountTestEntries()
{
    int count = 0;
    while (g_testEntries[count].factory != nullptr)
    {
        ++count;
    }
    return count;
}
