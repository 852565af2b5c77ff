#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "engine/collision/shapes/qxShapeKinds.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"
#include "python/src/Vec2Caster.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// The fixture settings every maker takes as keywords; anything else is refused.
qxFixtureDef MaterialOf(const py::kwargs& material)
{
    qxFixtureDef def;
    // Set here for every maker, while friction, restitution, sensor and filter keep the values of
    // a fresh qxFixtureDef unless a keyword replaces them. An explicit density of 0 is accepted;
    // only negative values are refused.
    def.density = 1.0f;
    for (auto item : material)
    {
        const std::string key = item.first.cast<std::string>();
        py::handle value = item.second;
        if (key == "density")
        {
            // The finite check comes before the sign test because a comparison with NaN is false,
            // so NaN would pass as not negative.
            def.density = RequireFinite(value.cast<float>(), "density");
            if (def.density < 0.0f)
            {
                throw py::value_error("density must not be negative");
            }
        }
        else if (key == "friction")
        {
            def.friction = RequireFinite(value.cast<float>(), "friction");
        }
        else if (key == "restitution")
        {
            def.restitution = RequireFinite(value.cast<float>(), "restitution");
        }
        else if (key == "sensor")
        {
            def.isSensor = value.cast<bool>();
        }
        else if (key == "filter")
        {
            // None leaves the default filter in place, so Python code can forward an optional
            // filter argument without testing it first.
            if (!value.is_none())
            {
                def.filter = value.cast<qxFilter>();
            }
        }
        else
        {
            // A misspelt keyword stops the call before a fixture exists instead of being dropped
            // silently. A new setting needs a branch above, a place in this message and a mention
            // in kMaterialDoc.
            throw py::type_error("unknown fixture setting '" + key +
                                 "' (use density, friction, restitution, sensor, filter)");
        }
    }
    return def;
}

Fixture Attach(const Body& b, const qxShape& shape, const py::kwargs& material)
{
    qxBody* body = b.Get();
    b.state->RequireUnlocked("create a fixture");
    qxFixtureDef def = MaterialOf(material);
    def.shape = &shape;
    // Asked first: the engine refuses by returning null (or, with assertions, by stopping).
    if (!qxIsValid(def))
    {
        throw py::value_error("the engine refuses this fixture: its size, mass or material is out of range");
    }
    qxFixture* fixture = body->CreateFixture(&def);
    if (fixture == nullptr)
    {
        throw py::value_error("the engine refused this fixture");
    }
    return HandleOf(b.state, fixture);
}

// A material setter's value, once the engine would take the fixture with it (the definition's check holds every
// bound the engine sets on a fixture's material).
float RequireMaterial(const qxFixture* fixture, float qxFixtureDef::*field, float value, const char* what)
{
    qxFixtureDef def;
    def.shape = fixture->GetShape();
    def.density = fixture->GetDensity();
    def.friction = fixture->GetFriction();
    def.restitution = fixture->GetRestitution();
    def.*field = RequireFinite(value, what);
    if (!qxIsValid(def))
    {
        throw py::value_error(std::string("the engine refuses this ") + what + " for this fixture");
    }
    return value;
}

// Returns a copy once each point has passed, so a single bad vertex refuses the whole list. An
// empty list passes here; the number of points is checked by PolygonOf and RequireSpacedChain.
std::vector<qxVec2> FinitePoints(const std::vector<qxVec2>& points)
{
    for (const qxVec2& p : points)
    {
        RequireFinite(p, "vertex");
    }
    return points;
}

// Twice the largest triangle among the points: zero exactly when they are all collinear.
float TwiceLargestTriangle(const std::vector<qxVec2>& points)
{
    // Stays 0 for fewer than three points, since the loops then find no triangle.
    float largest = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        for (size_t j = i + 1; j < points.size(); ++j)
        {
            for (size_t k = j + 1; k < points.size(); ++k)
            {
                // The cross product of two sides starting at point i is twice the signed area of
                // the triangle; fabs drops the sign, so clockwise and counter-clockwise input
                // count alike. For (0,0), (2,0), (0,1) it gives 2*1 - 0*0 = 2, twice the area of
                // 1. Eight points make 56 triangles, so trying them all stays cheap.
                largest = std::max(largest, std::fabs(qxCross(points[j] - points[i], points[k] - points[i])));
            }
        }
    }
    return largest;
}

qxPolygonShape PolygonOf(const std::vector<qxVec2>& vertices)
{
    // Checking the count first keeps the triple loop of the area test short and the later cast to
    // int32 in range. The limit comes from the engine's constant but the message spells out 8, so
    // the two have to be changed together.
    if (vertices.size() < 3 || vertices.size() > static_cast<size_t>(qx_polygonVertexCapacity))
    {
        throw py::value_error("a polygon needs 3 to 8 vertices");
    }
    // Must run before the area test: std::max keeps its old value when compared with NaN, so a NaN
    // vertex could go unnoticed there. That test compares twice an area, hence its doubled limit:
    // the largest triangle has to exceed the squared tolerance.
    std::vector<qxVec2> points = FinitePoints(vertices);
    // The engine would quietly put a unit box in place of points that enclose no area.
    if (TwiceLargestTriangle(points) <= 2.0f * qx_linearTolerance * qx_linearTolerance)
    {
        throw py::value_error("the polygon's vertices must enclose an area");
    }
    qxPolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(points.size()));
    return polygon;
}

// Used for chains and for the single segment of create_edge. It compares neighbours only, so a
// chain may cross itself or come back to an earlier point. The points must be finite already,
// because a NaN distance would pass the comparison.
void RequireSpacedChain(const std::vector<qxVec2>& points, bool loop)
{
    const size_t n = points.size();
    if (n < (loop ? 3u : 2u))
    {
        throw py::value_error(loop ? "a loop needs at least 3 vertices" : "a chain needs at least 2 vertices");
    }
    // A loop has one more pair than an open chain, and the modulo wraps it round to the start.
    // With 4 points an open chain tests 0-1, 1-2 and 2-3; a loop also tests 3-0. Repeating the
    // first vertex at the end of a loop is therefore refused, as that last pair has distance 0.
    for (size_t i = 0; i + 1 < n + (loop ? 1 : 0); ++i)
    {
        // Both sides are squared, which saves a square root; the tolerance has to stay squared
        // too.
        if (qxDistanceSquared(points[i], points[(i + 1) % n]) <= qx_linearTolerance * qx_linearTolerance)
        {
            throw py::value_error("neighbouring chain vertices must lie apart");
        }
    }
}

const char* ShapeName(qxShape::Type type)
{
    const char* name = "unknown";
    qxShapeKinds::WithType(type, [&name](auto* kind) { name = std::remove_pointer_t<decltype(kind)>::s_kind.name; });
    return name;
}

// A read-only fixture attribute for a shape field, with its reader on each kind that has a field of that name.
struct ShapeAttribute
{
    std::string doc;
    std::vector<std::pair<qxShape::Type, std::function<py::object(const qxShape&)>>> readers;
};

template <typename Shape> struct ShapeAttributes
{
    std::map<std::string, ShapeAttribute>& attributes;

    void Add(const char* python, const char* doc, std::function<py::object(const qxShape&)> reader)
    {
        ShapeAttribute& attribute = attributes[python];
        if (attribute.doc.empty())
        {
            attribute.doc = doc;
        }
        attribute.readers.emplace_back(Shape::s_kind.type, std::move(reader));
    }
    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        T Shape::*member = field.member;
        Add(field.python, field.doc,
            [member](const qxShape& shape) { return py::cast(static_cast<const Shape&>(shape).*member); });
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        Add(list.python, list.doc,
            [points = list.points, count = list.count](const qxShape& base)
            {
                const Shape& shape = static_cast<const Shape&>(base);
                return py::cast(std::vector<qxVec2>(points(shape), points(shape) + count(shape)));
            });
    }
};

using ShapeAttributeTable = std::map<std::string, ShapeAttribute>;

// The reader of a described attribute on this shape's kind, or null if the kind has no such field.
const std::function<py::object(const qxShape&)>* ReaderOf(const ShapeAttributeTable& attributes,
                                                          const std::string& name, const qxShape& shape)
{
    auto attribute = attributes.find(name);
    if (attribute != attributes.end())
    {
        for (const auto& [type, reader] : attribute->second.readers)
        {
            if (type == shape.GetType())
            {
                return &reader;
            }
        }
    }
    return nullptr;
}

py::object ReadOrNone(const ShapeAttributeTable& attributes, const char* name, const qxShape& shape)
{
    auto reader = ReaderOf(attributes, name, shape);
    return reader ? (*reader)(shape) : py::object(py::none());
}

// What fixture.shape gives: a copy of the shape's geometry in body coordinates, read through the kinds' field
// descriptions.
struct ShapeValue
{
    std::string kind;
    float radius = 0.0f;
    py::object center = py::none();
    py::object vertices = py::list();
    py::object segment = py::none();
    // A copy of the engine's shape for queries by shape; none for chains.
    std::shared_ptr<const qxShape> engine;

    static ShapeValue Of(const ShapeAttributeTable& attributes, const qxShape& shape)
    {
        ShapeValue value;
        switch (shape.GetType())
        {
        case qxShape::circle:
            value.engine = std::make_shared<qxCircleShape>(static_cast<const qxCircleShape&>(shape));
            break;
        case qxShape::polygon:
            value.engine = std::make_shared<qxPolygonShape>(static_cast<const qxPolygonShape&>(shape));
            break;
        case qxShape::edge:
            value.engine = std::make_shared<qxEdgeShape>(static_cast<const qxEdgeShape&>(shape));
            break;
        default:
            break;
        }
        value.kind = ShapeName(shape.GetType());
        value.radius = shape.m_radius;
        value.center = ReadOrNone(attributes, "center", shape);
        py::object vertices = ReadOrNone(attributes, "vertices", shape);
        py::object v1 = ReadOrNone(attributes, "vertex1", shape);
        if (!v1.is_none())
        {
            py::object v2 = ReadOrNone(attributes, "vertex2", shape);
            value.segment = py::make_tuple(v1, v2);
            vertices = py::list(value.segment);
        }
        value.vertices = vertices.is_none() ? py::list() : py::list(vertices);
        return value;
    }
    py::tuple Key() const { return py::make_tuple(kind, radius, center, py::tuple(vertices), segment); }
};

// The shape attributes of every kind, from their descriptions, built once.
const std::shared_ptr<ShapeAttributeTable>& ShapeAttributesOfEveryKind()
{
    static const auto attributes = []
    {
        auto table = std::make_shared<ShapeAttributeTable>();
        qxShapeKinds::ForEach(
            [&table](auto* kind)
            {
                using Shape = std::remove_pointer_t<decltype(kind)>;
                ShapeAttributes<Shape> visitor{*table};
                Shape::Describe(visitor);
            });
        return table;
    }();
    return attributes;
}

// A shape made in Python for a query, refused as a fixture of it would be.
ShapeValue QueryShape(const qxShape& shape)
{
    if (!qxIsValid(shape))
    {
        throw py::value_error("the engine refuses this shape: a number is out of its working range");
    }
    return ShapeValue::Of(*ShapeAttributesOfEveryKind(), shape);
}

void BindShapeValue(py::module_& m)
{
    py::class_<ShapeValue>(m, "Shape",
                           "A fixture's shape as a value, in body coordinates: kind, radius, center (circles), "
                           "vertices (polygons, chains, and an edge's two ends) and segment (edges).",
                           Made<ShapeValue>(Making::byFactoryOnly), py::is_final())
        .def_readonly("kind", &ShapeValue::kind, "'circle', 'edge', 'polygon' or 'chain'.")
        .def_readonly("radius", &ShapeValue::radius,
                      "The circle's radius, or the skin around an edge, polygon or chain outline (m).")
        .def_readonly("center", &ShapeValue::center, "Circles: the centre in body coordinates; None otherwise.")
        .def_readonly("vertices", &ShapeValue::vertices,
                      "Polygons and chains: their vertices; edges: their two ends; circles: an empty list.")
        .def_readonly("segment", &ShapeValue::segment, "Edges: (vertex1, vertex2); None otherwise.")
        .def_static(
            "circle",
            [](float radius, const qxVec2& center)
            {
                qxCircleShape circle;
                circle.m_radius = RequirePositive(radius, "radius");
                circle.m_p = RequireFinite(center, "center");
                return QueryShape(circle);
            },
            py::arg("radius"), py::arg("center") = qxVec2(0.0f, 0.0f),
            "A circle, for World.shape_query (fixtures are made by Body.create_circle).")
        .def_static(
            "box",
            [](float half_width, float half_height, const qxVec2& center, float angle)
            {
                qxPolygonShape box;
                box.SetAsBox(RequirePositive(half_width, "half_width"), RequirePositive(half_height, "half_height"),
                             RequireFinite(center, "center"), RequireFinite(angle, "angle"));
                return QueryShape(box);
            },
            py::arg("half_width"), py::arg("half_height"), py::arg("center") = qxVec2(0.0f, 0.0f),
            py::arg("angle") = 0.0f, "A box of these half extents, for World.shape_query.")
        .def_static(
            "polygon", [](const std::vector<qxVec2>& vertices) { return QueryShape(PolygonOf(vertices)); },
            py::arg("vertices"), "The convex hull of 3 to 8 vertices, for World.shape_query.")
        .def_static(
            "edge",
            [](const qxVec2& v1, const qxVec2& v2)
            {
                RequireSpacedChain({RequireFinite(v1, "v1"), RequireFinite(v2, "v2")}, false);
                qxEdgeShape edge;
                edge.Set(v1, v2);
                return QueryShape(edge);
            },
            py::arg("v1"), py::arg("v2"), "A line segment from v1 to v2, for World.shape_query.")
        .def("__eq__", [](const ShapeValue& a, const ShapeValue& b) { return a.Key().equal(b.Key()); })
        // Equal to its kind's name, as fixture.shape was before it became a value.
        .def("__eq__", [](const ShapeValue& a, const std::string& kind) { return a.kind == kind; })
        .def("__eq__",
             [](const ShapeValue&, const py::object&) { return py::reinterpret_borrow<py::object>(Py_NotImplemented); })
        .def("__hash__", [](const ShapeValue& a) { return py::hash(py::make_tuple(a.kind, a.radius)); })
        .def("__repr__",
             [](const ShapeValue& a)
             {
                 std::string text =
                     "Shape(kind='" + a.kind + "', radius=" + std::string(py::repr(py::float_(a.radius)));
                 if (!a.center.is_none())
                 {
                     text += ", center=" + std::string(py::repr(a.center));
                 }
                 if (!a.segment.is_none())
                 {
                     text += ", segment=" + std::string(py::repr(a.segment));
                 }
                 else if (py::len(a.vertices) != 0)
                 {
                     text += ", vertices=" + std::string(py::repr(a.vertices));
                 }
                 return text + ")";
             });
}

// Each field every shape kind describes, as an attribute of the fixture; TypeError on a fixture of another kind.
// fixture.shape gathers them into a value.
void BindShapeAttributes(py::class_<Fixture>& fixture)
{
    const auto attributes = ShapeAttributesOfEveryKind();
    for (auto& [name, attribute] : *attributes)
    {
        fixture.def_property_readonly(
            name.c_str(),
            [name = name, attributes](const Fixture& f)
            {
                const qxShape* shape = f.Get()->GetShape();
                if (auto reader = ReaderOf(*attributes, name, *shape))
                {
                    return (*reader)(*shape);
                }
                throw py::type_error(name + " is not available on a " + ShapeName(shape->GetType()) + " fixture");
            },
            attribute.doc.c_str());
    }
    fixture.def_property_readonly(
        "shape", [attributes](const Fixture& f) { return ShapeValue::Of(*attributes, *f.Get()->GetShape()); },
        "The shape as a qorvath.Shape value (kind, radius, center, vertices, segment), in body coordinates; it "
        "compares equal to its kind's name.");
}

// Starts with a space because the makers append it to their own sentence. The defaults quoted here
// are plain text and must be kept in step with MaterialOf and qxFixtureDef.
const char* kMaterialDoc = " Keywords: density (kg/m^2, default 1), friction (0.2), restitution (0), sensor "
                           "(False), filter (a Filter).";
} // namespace

const qxShape* EngineShapeOf(const py::handle& shape)
{
    if (!py::isinstance<ShapeValue>(shape))
    {
        throw py::type_error("a query by shape takes a qorvath.Shape (Shape.circle, .box, .polygon, .edge or a "
                             "fixture's shape)");
    }
    const ShapeValue& value = shape.cast<const ShapeValue&>();
    if (!value.engine)
    {
        throw py::value_error("a query takes a circle, a polygon or a segment, not a " + value.kind);
    }
    return value.engine.get();
}

void BindFixtures(py::module_& m, py::class_<Body>& body)
{
    BindShapeValue(m);
    py::class_<qxFilter>(m, "Filter", "Collision filtering: category and mask bits and a group index.",
                         Made<qxFilter>(Making::byCall), py::is_final())
        .def(py::init(
                 [](int category_bits, int mask_bits, int group_index)
                 {
                     if (category_bits < 0 || category_bits > 0xFFFF || mask_bits < 0 || mask_bits > 0xFFFF ||
                         group_index < -32768 || group_index > 32767)
                     {
                         throw py::value_error("bits are 16-bit unsigned, the group 16-bit signed");
                     }
                     qxFilter f;
                     f.categoryBits = static_cast<uint16>(category_bits);
                     f.maskBits = static_cast<uint16>(mask_bits);
                     f.groupIndex = static_cast<int16>(group_index);
                     return f;
                 }),
             py::arg("category_bits") = 0x0001, py::arg("mask_bits") = 0xFFFF, py::arg("group_index") = 0,
             "A filter; equal non-zero groups decide alone (positive always collide, negative never).")
        .def_readonly("category_bits", &qxFilter::categoryBits, "The categories this fixture belongs to.")
        .def_readonly("mask_bits", &qxFilter::maskBits, "The categories this fixture collides with.")
        .def_readonly("group_index", &qxFilter::groupIndex, "The collision group.")
        .def("__eq__", [](const qxFilter& a, const qxFilter& b)
             { return a.categoryBits == b.categoryBits && a.maskBits == b.maskBits && a.groupIndex == b.groupIndex; })
        .def("__repr__",
             [](const qxFilter& f)
             {
                 return "Filter(category_bits=" + std::to_string(f.categoryBits) +
                        ", mask_bits=" + std::to_string(f.maskBits) + ", group_index=" + std::to_string(f.groupIndex) +
                        ")";
             });

    py::class_<Fixture> fixture(m, "Fixture", "A shape attached to a body, with its material and filter.",
                                MadeAndCollected<Fixture>(Making::byFactoryOnly), py::is_final());
    BindHandleBasics(fixture, "fixture");
    fixture
        .def_property_readonly(
            "kind", [](const Fixture& f) { return ShapeName(f.Get()->GetType()); },
            "'circle', 'edge', 'polygon' or 'chain'.")
        .def_property_readonly(
            "body", [](const Fixture& f) { return HandleOf(f.state, f.Get()->GetBody()); }, "The owning body.")
        .def_property(
            "density", [](const Fixture& f) { return f.Get()->GetDensity(); },
            [](const Fixture& f, float density)
            {
                qxFixture* fixture = f.Get();
                f.state->RequireUnlocked("change a density");
                if (!std::isfinite(density) || density < 0.0f)
                {
                    throw py::value_error("density must be a finite number, not negative");
                }
                fixture->SetDensity(RequireMaterial(fixture, &qxFixtureDef::density, density, "density"));
                fixture->GetBody()->ResetMassData();
            },
            "Density in kg/m^2; setting it recomputes the body's mass.")
        .def_property(
            "friction", [](const Fixture& f) { return f.Get()->GetFriction(); },
            [](const Fixture& f, float v)
            {
                qxFixture* fixture = f.Get();
                fixture->SetFriction(RequireMaterial(fixture, &qxFixtureDef::friction, v, "friction"));
            },
            "Friction coefficient (applies to contacts made afterwards).")
        .def_property(
            "restitution", [](const Fixture& f) { return f.Get()->GetRestitution(); },
            [](const Fixture& f, float v)
            {
                qxFixture* fixture = f.Get();
                fixture->SetRestitution(RequireMaterial(fixture, &qxFixtureDef::restitution, v, "restitution"));
            },
            "Restitution (bounciness; applies to contacts made afterwards).")
        .def_property(
            "sensor", [](const Fixture& f) { return f.Get()->IsSensor(); },
            [](const Fixture& f, bool v) { f.Get()->SetSensor(v); }, "A sensor reports contacts but never collides.")
        .def_property(
            "filter", [](const Fixture& f) { return f.Get()->GetFilterData(); },
            [](const Fixture& f, const qxFilter& filter) { f.Get()->SetFilterData(filter); },
            "The collision filter (a copy; assign a new Filter to change it).")
        .def(
            "test_point", [](const Fixture& f, const qxVec2& p) { return f.Get()->TestPoint(p); }, py::arg("point"),
            "Whether a world point lies inside the shape.")
        .def(
            "destroy", [](const Fixture& f) { f.state->DestroyFixture(f.Get()); }, "Removes the fixture from its body.")
        .def("__repr__",
             [](const Fixture& f)
             {
                 return f.record->object
                            ? std::string("<qorvath.Fixture ") + ShapeName(f.record->object->GetType()) + ">"
                            : std::string("<qorvath.Fixture (destroyed)>");
             });

    BindShapeAttributes(fixture);

    body.def(
            "create_circle",
            [](const Body& b, float radius, const qxVec2& offset, const py::kwargs& material)
            {
                qxCircleShape circle;
                circle.m_radius = RequirePositive(radius, "radius");
                circle.m_p = RequireFinite(offset, "offset");
                return Attach(b, circle, material);
            },
            py::arg("radius"), py::arg("offset") = qxVec2(0.0f, 0.0f),
            (std::string("Attaches a circle of this radius centred at offset (body coordinates).") + kMaterialDoc)
                .c_str())
        .def(
            "create_box",
            [](const Body& b, float half_width, float half_height, const qxVec2& center, float angle,
               const py::kwargs& material)
            {
                qxPolygonShape box;
                box.SetAsBox(RequirePositive(half_width, "half_width"), RequirePositive(half_height, "half_height"),
                             RequireFinite(center, "center"), RequireFinite(angle, "angle"));
                return Attach(b, box, material);
            },
            py::arg("half_width"), py::arg("half_height"), py::arg("center") = qxVec2(0.0f, 0.0f),
            py::arg("angle") = 0.0f,
            (std::string("Attaches a box of these half extents, centred and turned in body coordinates.") +
             kMaterialDoc)
                .c_str())
        .def(
            "create_polygon",
            [](const Body& b, const std::vector<qxVec2>& vertices, const py::kwargs& material)
            { return Attach(b, PolygonOf(vertices), material); },
            py::arg("vertices"),
            (std::string("Attaches the convex hull of 3 to 8 vertices (body coordinates).") + kMaterialDoc).c_str())
        .def(
            "create_edge",
            [](const Body& b, const qxVec2& v1, const qxVec2& v2, const py::kwargs& material)
            {
                RequireSpacedChain({RequireFinite(v1, "v1"), RequireFinite(v2, "v2")}, false);
                qxEdgeShape edge;
                edge.Set(v1, v2);
                return Attach(b, edge, material);
            },
            py::arg("v1"), py::arg("v2"),
            (std::string("Attaches a line segment from v1 to v2 (body coordinates).") + kMaterialDoc).c_str())
        .def(
            "create_chain",
            [](const Body& b, const std::vector<qxVec2>& vertices, bool loop, const py::kwargs& material)
            {
                std::vector<qxVec2> points = FinitePoints(vertices);
                RequireSpacedChain(points, loop);
                qxChainShape chain;
                if (loop)
                {
                    chain.CreateLoop(points.data(), static_cast<int32>(points.size()));
                }
                else
                {
                    chain.CreateChain(points.data(), static_cast<int32>(points.size()));
                }
                return Attach(b, chain, material);
            },
            py::arg("vertices"), py::arg("loop") = false,
            (std::string("Attaches a chain of edges through the vertices; loop closes it.") + kMaterialDoc).c_str());
}
} // namespace qxpy
