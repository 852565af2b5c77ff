#include "python/src/ContactBridge.h"

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "python/src/Errors.h"
#include "python/src/TypeSetup.h"
#include "python/src/Vec2Caster.h"
#include "python/src/WorldState.h"

namespace py = pybind11;

namespace qxpy
{
// The bound properties reach the engine through here, so a view kept by Python raises instead of
// following a stale pointer.
qxContact* ContactView::Get() const
{
    if (contact == nullptr)
    {
        throw DestroyedError("a contact is valid only inside the callback that received it");
    }
    return contact;
}

// Gives None for a missing method, which Call later skips. A listener of None has none of the
// methods and so ends up with four Nones.
static py::object MethodOf(const py::object& listener, const char* name)
{
    return py::hasattr(listener, name) ? py::getattr(listener, name) : py::none();
}

// The methods are looked up once, here: replacing listener.begin later has no effect until the
// listener is set again. The bound methods keep the listener alive. state is not owned and must
// outlive the bridge; chained may be null.
ContactBridge::ContactBridge(WorldState* state, const py::object& listener, qxContactListener* chained)
    : m_state(state), m_chained(chained), m_begin(MethodOf(listener, "begin")), m_end(MethodOf(listener, "end")),
      m_preSolve(MethodOf(listener, "pre_solve")), m_postSolve(MethodOf(listener, "post_solve"))
{
}

template <typename... Extra> void ContactBridge::Call(const py::object& method, qxContact* contact, Extra&&... extra)
{
    if (method.is_none() || m_state->HasError())
    {
        return;
    }
    // The step runs without the GIL.
    py::gil_scoped_acquire gil;
    auto view = std::make_shared<ContactView>(ContactView{contact, m_state->shared_from_this()});
    try
    {
        method(view, std::forward<Extra>(extra)...);
    }
    catch (...)
    {
        m_state->KeepError(std::current_exception());
    }
    // A dead view holds nothing, so that keeping it (in user data, say) holds no world.
    view->contact = nullptr;
    view->state.reset();
}

int ContactBridge::VisitPython(visitproc visit, void* arg) const
{
    Py_VISIT(m_begin.ptr());
    Py_VISIT(m_end.ptr());
    Py_VISIT(m_preSolve.ptr());
    Py_VISIT(m_postSolve.ptr());
    return 0;
}

// The chained listener is called outside Call, so it still hears events when Python has no begin
// method or has already failed.
void ContactBridge::BeginContact(qxContact* contact)
{
    if (m_chained)
    {
        m_chained->BeginContact(contact);
    }
    Call(m_begin, contact);
}

void ContactBridge::EndContact(qxContact* contact)
{
    if (m_chained)
    {
        m_chained->EndContact(contact);
    }
    Call(m_end, contact);
}

// Running the chained listener first gives Python the last word on settings such as enabled. The
// old manifold goes to the chained listener alone.
void ContactBridge::PreSolve(qxContact* contact, const qxManifold* oldManifold)
{
    if (m_chained)
    {
        m_chained->PreSolve(contact, oldManifold);
    }
    Call(m_preSolve, contact);
}

void ContactBridge::PostSolve(qxContact* contact, const qxContactImpulse* impulse)
{
    if (m_chained)
    {
        m_chained->PostSolve(contact, impulse);
    }
    if (m_postSolve.is_none() || m_state->HasError())
    {
        return;
    }
    py::gil_scoped_acquire gil;
    py::tuple normal(impulse->count);
    py::tuple tangent(impulse->count);
    for (int32 i = 0; i < impulse->count; ++i)
    {
        normal[i] = impulse->normalImpulses[i];
        tangent[i] = impulse->tangentImpulses[i];
    }
    Call(m_postSolve, contact, ContactImpulse{normal, tangent});
}

void BindContacts(py::module_& m)
{
    py::class_<ContactImpulse>(m, "ContactImpulse", "The solver's impulses on a contact, one entry per point (N s).",
                               Made<ContactImpulse>(Making::byFactoryOnly), py::is_final())
        .def_readonly("normal_impulses", &ContactImpulse::normalImpulses, "Impulses along the normal.")
        .def_readonly("tangent_impulses", &ContactImpulse::tangentImpulses, "Friction impulses along the tangent.");

    py::class_<ContactView, std::shared_ptr<ContactView>>(
        m, "Contact", "A contact between two fixtures, valid only inside the listener callback that received it.",
        Made<ContactView>(Making::byFactoryOnly), py::is_final())
        .def_property_readonly(
            "fixture_a", [](const ContactView& c) { return HandleOf(c.state, c.Get()->GetFixtureA()); },
            "The first fixture.")
        .def_property_readonly(
            "fixture_b", [](const ContactView& c) { return HandleOf(c.state, c.Get()->GetFixtureB()); },
            "The second fixture.")
        .def_property_readonly(
            "child_index_a", [](const ContactView& c) { return c.Get()->GetChildIndexA(); },
            "The edge of fixture A's chain (0 for other shapes).")
        .def_property_readonly(
            "child_index_b", [](const ContactView& c) { return c.Get()->GetChildIndexB(); },
            "The edge of fixture B's chain (0 for other shapes).")
        .def_property_readonly(
            "touching", [](const ContactView& c) { return c.Get()->IsTouching(); }, "Whether the shapes touch.")
        .def_property(
            "enabled", [](const ContactView& c) { return c.Get()->IsEnabled(); },
            [](const ContactView& c, bool flag) { c.Get()->SetEnabled(flag); },
            "Whether the solver handles this contact; pre_solve may switch it off for this step.")
        .def_property(
            "friction", [](const ContactView& c) { return c.Get()->GetFriction(); },
            [](const ContactView& c, float v) { c.Get()->SetFriction(RequireNonNegative(v, "friction")); },
            "The mixed friction of the two fixtures.")
        .def_property(
            "restitution", [](const ContactView& c) { return c.Get()->GetRestitution(); },
            [](const ContactView& c, float v) { c.Get()->SetRestitution(RequireNonNegative(v, "restitution")); },
            "The mixed restitution of the two fixtures.")
        .def_property(
            "tangent_speed", [](const ContactView& c) { return c.Get()->GetTangentSpeed(); },
            [](const ContactView& c, float v) { c.Get()->SetTangentSpeed(RequireInRange(v, "tangent_speed")); },
            "Surface speed along the tangent (m/s), as on a conveyor belt.")
        .def_property_readonly(
            "normal",
            [](const ContactView& c)
            {
                // Without points the engine leaves the world manifold unset.
                qxWorldManifold wm;
                wm.normal.SetZero();
                c.Get()->GetWorldManifold(&wm);
                return wm.normal;
            },
            "The world normal from fixture A to fixture B; (0, 0) while the shapes do not touch.")
        .def_property_readonly(
            "points",
            [](const ContactView& c)
            {
                qxContact* contact = c.Get();
                qxWorldManifold wm;
                contact->GetWorldManifold(&wm);
                py::list points;
                for (int32 i = 0; i < contact->GetManifold()->pointCount; ++i)
                {
                    points.append(wm.points[i]);
                }
                return points;
            },
            "The world contact points (none while the shapes do not touch).");
}
} // namespace qxpy
