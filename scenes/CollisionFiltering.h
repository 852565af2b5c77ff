#pragma once

#include "engine/joints/qxPrismaticJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShapeBodies.h"
#include "scenes/common/Triangle.h"

// Small and large triangles, boxes and circles. Small shapes share a positive group and always collide,
// large ones share a negative group and never do; between sizes the category and mask bits decide, and
// the boxes' mask leaves out the triangles.
class CollisionFiltering : public Test
{
public:
    static constexpr int16 k_smallGroup = 1;
    static constexpr int16 k_largeGroup = -1;

    static constexpr uint16 k_triangleCategory = 0x0002;
    static constexpr uint16 k_boxCategory = 0x0004;
    static constexpr uint16 k_circleCategory = 0x0008;

    static constexpr uint16 k_triangleMask = 0xFFFF;
    static constexpr uint16 k_boxMask = 0xFFFF ^ k_triangleCategory;
    static constexpr uint16 k_circleMask = 0xFFFF;

    CollisionFiltering()
    {
        // Ground.
        {
            qxBody* ground = CreateGroundBody(m_world);
            qxEdgeShape shape;
            shape.Set(qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

            qxFixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0.3f;
            ground->CreateFixture(&fd);
        }

        // Triangles; the large one keeps its rotation so that the slide above it stays vertical.
        qxPolygonShape polygon;
        SetBaseTriangle(&polygon, 1.0f);
        CreateFiltered(&polygon, qxVec2(-5.0f, 2.0f), k_triangleCategory, k_triangleMask, k_smallGroup, 0.0f, false);

        SetBaseTriangle(&polygon, 2.0f);
        qxBody* largeTriangle =
            CreateFiltered(&polygon, qxVec2(-5.0f, 6.0f), k_triangleCategory, k_triangleMask, k_largeGroup, 0.0f, true);

        // A box on a vertical slide above the large triangle, with the default filter.
        {
            qxBody* body = CreateBoxBody(m_world, dynamicBody, qxVec2(-5.0f, 10.0f), 0.5f, 1.0f, 1.0f);

            qxPrismaticJointDef jd;
            jd.bodyA = largeTriangle;
            jd.bodyB = body;
            jd.enableLimit = true;
            jd.localAnchorA.Set(0.0f, 4.0f);
            jd.localAnchorB.SetZero();
            jd.localAxisA.Set(0.0f, 1.0f);
            jd.lowerTranslation = -1.0f;
            jd.upperTranslation = 1.0f;
            m_world->CreateJoint(&jd);
        }

        // Boxes.
        polygon.SetAsBox(1.0f, 0.5f);
        CreateFiltered(&polygon, qxVec2(0.0f, 2.0f), k_boxCategory, k_boxMask, k_smallGroup, 0.1f, false);
        polygon.SetAsBox(2.0f, 1.0f);
        CreateFiltered(&polygon, qxVec2(0.0f, 6.0f), k_boxCategory, k_boxMask, k_largeGroup, 0.1f, false);

        // Circles.
        qxCircleShape circle;
        circle.m_radius = 1.0f;
        CreateFiltered(&circle, qxVec2(5.0f, 2.0f), k_circleCategory, k_circleMask, k_smallGroup, 0.0f, false);
        circle.m_radius = 2.0f;
        CreateFiltered(&circle, qxVec2(5.0f, 6.0f), k_circleCategory, k_circleMask, k_largeGroup, 0.0f, false);
    }

    static Test* Create() { return new CollisionFiltering; }

private:
    // A dynamic body with one fixture of density 1 and the given filter.
    qxBody* CreateFiltered(const qxShape* shape, const qxVec2& position, uint16 category, uint16 mask, int16 group,
                           float restitution, bool fixedRotation)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = position;
        bd.fixedRotation = fixedRotation;
        qxBody* body = m_world->CreateBody(&bd);

        qxFixtureDef fd;
        fd.shape = shape;
        fd.density = 1.0f;
        fd.restitution = restitution;
        fd.filter.categoryBits = category;
        fd.filter.maskBits = mask;
        fd.filter.groupIndex = group;
        body->CreateFixture(&fd);
        return body;
    }
};
