#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "python/src/Bindings.h"
#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
std::vector<std::string> SceneTitles()
{
    std::vector<std::string> titles;
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        titles.push_back(g_testEntries[i].title);
    }
    return titles;
}

std::vector<std::string> SceneNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        names.push_back(GetTestName(i));
    }
    return names;
}

// The world of a newly built catalog scene. The scene owns the world, so the state keeps the scene; the scene
// stays the world's default contact listener and hears implicit destructions after the module.
WorldHandle CreateScene(int index)
{
    if (index < 0 || index >= CountTestEntries())
    {
        throw py::index_error("no scene at index " + std::to_string(index));
    }
    std::shared_ptr<Test> scene(g_testEntries[index].factory());
    auto state = std::make_shared<WorldState>(scene->m_world, scene, &scene->m_jointWatcher, scene.get());
    return WorldHandle{state, Keep(state)};
}

// The index of the scene with this stable name or, failing that, this exact title; -1 for neither. Compared as
// whole strings, so that a name with a NUL inside matches nothing.
int FindScene(const std::string& text)
{
    const int count = CountTestEntries();
    for (int i = 0; i < count; ++i)
    {
        if (text == GetTestName(i))
        {
            return i;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        if (text == g_testEntries[i].title)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

void BindScenes(py::module_& m)
{
    m.def("_scene_titles", &SceneTitles, "The catalog's scene titles, in panel order.");
    m.def("_scene_names", &SceneNames, "The catalog's stable scene names, in panel order.");
    m.def("_find_scene", &FindScene, py::arg("text"), "The index of a scene by stable name or exact title, or -1.");
    m.def("_create_scene", &CreateScene, py::arg("index"), "The world of a newly built catalog scene.");
}
} // namespace qxpy
