/*
 * Adds the box query and the ray cast to the Python World. Each binding checks its arguments,
 * builds a callback object on the stack, runs the engine's query inside a CallbackScope and lets
 * Finish turn the outcome into a Python result. With a Python callback, hits are passed to it and
 * the result is None; without one, they gather in the object's found list. An exception raised
 * while calling back is parked in error and thrown again once the engine has returned.
 */
#include <exception>

#include <pybind11/stl.h>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/Vec2Caster.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// Calls back into Python for every fixture whose box overlaps the query box; an exception stops the query.
class PythonQuery : public qxQueryCallback
{
public:
    PythonQuery(const WorldHandle& world, const py::object& callback) : m_world(world), m_callback(callback) {}

    bool ReportFixture(qxFixture* fixture) override
    {
        Fixture handle = HandleOf(m_world.state, fixture);
        if (m_callback.is_none())
        {
            found.append(handle);
            return true;
        }
        try
        {
            py::object result = m_callback(handle);
            // None counts as go on, so a callback without a return statement sees every fixture.
            // The conversion sits inside the try, so an answer that cannot become a bool ends the
            // query like an exception does.
            return result.is_none() || result.cast<bool>();
        }
        catch (...)
        {
            // Kept for Finish, because unwinding from here would pass through the engine's query
            // code.
            error = std::current_exception();
            return false;
        }
    }

    py::list found;
    std::exception_ptr error;

private:
    // A reference, so the handle must outlive this object; the bindings use it for a single query
    // only.
    const WorldHandle& m_world;
    py::object m_callback;
};

// Calls back into Python for every fixture the ray hits; without a callback, gathers every hit.
class PythonRayCast : public qxRayCastCallback
{
public:
    PythonRayCast(const WorldHandle& world, const py::object& callback) : m_world(world), m_callback(callback) {}

    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        Fixture handle = HandleOf(m_world.state, fixture);
        if (m_callback.is_none())
        {
            found.append(py::make_tuple(handle, point, normal, fraction));
            // Leaves the ray at full length, so a near hit does not hide the ones behind it.
            return 1.0f;
        }
        try
        {
            py::object result = m_callback(handle, point, normal, fraction);
            if (result.is_none())
            {
                return 1.0f;
            }
            const float answer = result.cast<float>();
            // NaN needs the isfinite test, since both range comparisons are false for it. -1 is
            // the only negative answer let through: -0.5 and 1.5 are refused, 0 and 1 pass.
            if (!std::isfinite(answer) || (answer != -1.0f && (answer < 0.0f || answer > 1.0f)))
            {
                // Thrown inside the try, so it too is kept in error and reaches Python through
                // Finish.
                throw py::value_error("a ray-cast callback answers -1, 0, a fraction up to 1, or None");
            }
            return answer;
        }
        catch (...)
        {
            error = std::current_exception();
            return 0.0f;
        }
    }

    py::list found;
    std::exception_ptr error;

private:
    const WorldHandle& m_world;
    py::object m_callback;
};

// Must run after the engine call has returned. A kept exception wins over any result.
template <typename Query> py::object Finish(const Query& query, const py::object& callback)
{
    if (query.error)
    {
        std::rethrow_exception(query.error);
    }
    return callback.is_none() ? py::object(query.found) : py::object(py::none());
}
} // namespace

void BindQueries(py::class_<WorldHandle>& world)
{
    world
        .def(
            "query_aabb",
            [](const WorldHandle& w, const qxVec2& lower, const qxVec2& upper, const py::object& callback)
            {
                qxAABB box;
                box.lower = RequireFinite(lower, "lower");
                box.upper = RequireFinite(upper, "upper");
                // Equal corners pass, so a box of no width or height can be queried. The finite
                // checks come first because NaN would make both comparisons false.
                if (lower.x > upper.x || lower.y > upper.y)
                {
                    throw py::value_error("lower must not lie above or right of upper");
                }
                PythonQuery query(w, callback);
                {
                    // The inner block closes the scope before Finish may throw.
                    WorldState::CallbackScope scope(*w.state);
                    w.Get()->QueryAABB(&query, box);
                }
                return Finish(query, callback);
            },
            py::arg("lower"), py::arg("upper"), py::arg("callback") = py::none(),
            "Calls callback(fixture) for every fixture whose bounding box overlaps the box; returning False stops. "
            "Without a callback, returns the list of those fixtures.")
        .def(
            "ray_cast",
            [](const WorldHandle& w, const qxVec2& p1, const qxVec2& p2, const py::object& callback)
            {
                RequireFinite(p1, "point1");
                RequireFinite(p2, "point2");
                // Points so close that their squared distance underflows also count as equal:
                // 1e-30 apart gives 1e-60, too small for a float.
                if ((p2 - p1).LengthSquared() <= 0.0f)
                {
                    throw py::value_error("the ray needs two different points");
                }
                PythonRayCast cast(w, callback);
                {
                    WorldState::CallbackScope scope(*w.state);
                    w.Get()->RayCast(&cast, p1, p2);
                }
                return Finish(cast, callback);
            },
            py::arg("point1"), py::arg("point2"), py::arg("callback") = py::none(),
            "Calls callback(fixture, point, normal, fraction) for fixtures the ray from point1 to point2 hits; it "
            "answers -1 (ignore this one), 0 (stop), a fraction (clip the ray there) or 1 / None (go on). Without "
            "a callback, returns every hit as (fixture, point, normal, fraction), in the order found.");
}
} // namespace qxpy
