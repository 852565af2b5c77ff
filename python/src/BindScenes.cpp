#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "python/src/Bindings.h"
#include "testbed/framework/Test.h"
#include "testbed/framework/TestEntries.h"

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

// The world of a newly built catalog scene. The scene owns the world, so the state keeps the scene; the scene
// stays the world's default contact listener and hears implicit destructions after the module.
WorldHandle CreateScene(const std::string& title)
{
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        if (title == g_testEntries[i].title)
        {
            std::shared_ptr<Test> scene(g_testEntries[i].factory());
            auto state = std::make_shared<WorldState>(scene->m_world, scene, &scene->m_jointWatcher, scene.get());
            return WorldHandle{state, Keep(state)};
        }
    }
    throw py::key_error("no scene titled '" + title + "'");
}
} // namespace

void BindScenes(py::module_& m)
{
    m.def("_scene_titles", &SceneTitles, "The catalog's scene titles, in panel order.");
    m.def("_create_scene", &CreateScene, py::arg("title"), "The world of a newly built catalog scene.");
}
} // namespace qxpy
