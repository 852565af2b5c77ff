#include <cmath>
#include <exception>
#include <vector>

#include <pybind11/stl.h>

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxBody.h"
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

template <typename Query> py::object Finish(const Query& query, const py::object& callback)
{
    if (query.error)
    {
        std::rethrow_exception(query.error);
    }
    return callback.is_none() ? py::object(query.found) : py::object(py::none());
}
// Every fixture whose box overlaps the given one, in the order the broad-phase reports them.
class Candidates : public qxQueryCallback
{
public:
    bool ReportFixture(qxFixture* fixture) override
    {
        found.push_back(fixture);
        return true;
    }
    std::vector<qxFixture*> found;
};

std::vector<qxFixture*> CandidatesIn(const WorldHandle& w, const qxAABB& box)
{
    Candidates candidates;
    w.Get()->QueryAABB(&candidates, box);
    return candidates.found;
}

// The nearest point of a fixture to a point, over each of its children (the segments of a chain): the engine's
// distance routine against a point, the shape's skin counted. Inside the shape the distance is 0.
struct Nearest
{
    qxVec2 point;
    float distance;
};

Nearest NearestOn(const qxFixture& fixture, const qxVec2& point)
{
    qxCircleShape dot;
    dot.m_radius = 0.0f;
    Nearest best{point, -1.0f};
    const qxShape* shape = fixture.GetShape();
    for (int32 child = 0; child < shape->GetChildCount(); ++child)
    {
        qxDistanceInput input;
        input.proxyA.Set(shape, child);
        input.proxyB.Set(&dot, 0);
        input.transformA = fixture.GetBody()->GetTransform();
        input.transformB.Set(point, 0.0f);
        input.useRadii = true;
        qxSimplexCache cache;
        cache.count = 0;
        qxDistanceOutput output;
        qxDistance(&output, &cache, &input);
        if (best.distance < 0.0f || output.distance < best.distance)
        {
            best = {output.pointA, output.distance};
        }
    }
    return best;
}

qxTransform TransformOf(const qxVec2& position, float angle)
{
    qxTransform xf;
    xf.Set(RequireFinite(position, "position"), RequireFinite(angle, "angle"));
    return xf;
}
} // namespace

void BindQueries(py::class_<WorldHandle>& world)
{
    world
        .def(
            "point_query_nearest",
            [](const WorldHandle& w, const qxVec2& point, float max_distance, bool sensors) -> py::object
            {
                RequireFinite(point, "point");
                if (!std::isfinite(max_distance) || max_distance < 0.0f)
                {
                    throw py::value_error("max_distance must be a finite number, not negative");
                }
                qxAABB box;
                box.lower = point - qxVec2(max_distance, max_distance);
                box.upper = point + qxVec2(max_distance, max_distance);
                const qxFixture* nearest = nullptr;
                Nearest best{point, 0.0f};
                for (const qxFixture* fixture : CandidatesIn(w, box))
                {
                    if (fixture->IsSensor() && !sensors)
                    {
                        continue;
                    }
                    const Nearest found = NearestOn(*fixture, point);
                    // Ties keep the first the broad-phase reported.
                    if (found.distance <= max_distance && (nearest == nullptr || found.distance < best.distance))
                    {
                        nearest = fixture;
                        best = found;
                    }
                }
                if (nearest == nullptr)
                {
                    return py::none();
                }
                return py::make_tuple(HandleOf(w.state, const_cast<qxFixture*>(nearest)), best.point, best.distance);
            },
            py::arg("point"), py::arg("max_distance") = 0.0f, py::arg("sensors") = true,
            "The fixture nearest to a world point within max_distance (m), as (fixture, point, distance): the "
            "nearest point of its outline (skin included), and the distance to it, 0 when the point lies inside. "
            "None if nothing is that close. sensors=False leaves sensors out.")
        .def(
            "shape_query",
            [](const WorldHandle& w, const py::object& shape, const qxVec2& position, float angle)
            {
                const qxShape* query = EngineShapeOf(shape);
                const qxTransform xf = TransformOf(position, angle);
                qxAABB box;
                query->ComputeAABB(&box, xf, 0);
                py::list found;
                for (qxFixture* fixture : CandidatesIn(w, box))
                {
                    const qxShape* other = fixture->GetShape();
                    for (int32 child = 0; child < other->GetChildCount(); ++child)
                    {
                        if (qxTestOverlap(query, 0, other, child, xf, fixture->GetBody()->GetTransform()))
                        {
                            found.append(HandleOf(w.state, fixture));
                            break;
                        }
                    }
                }
                return found;
            },
            py::arg("shape"), py::arg("position") = qxVec2(0.0f, 0.0f), py::arg("angle") = 0.0f,
            "The fixtures overlapping a shape (a qorvath.Shape: Shape.circle, .box, .polygon, .edge or a "
            "fixture's shape) placed at position and turned by angle, skins included, in the order the "
            "broad-phase finds them.")
        .def(
            "query_aabb",
            [](const WorldHandle& w, const qxVec2& lower, const qxVec2& upper, const py::object& callback)
            {
                qxAABB box;
                box.lower = RequireFinite(lower, "lower");
                box.upper = RequireFinite(upper, "upper");
                if (lower.x > upper.x || lower.y > upper.y)
                {
                    throw py::value_error("lower must not lie above or right of upper");
                }
                PythonQuery query(w, callback);
                {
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
