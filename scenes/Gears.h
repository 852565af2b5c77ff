#pragma once

#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShapeBodies.h"

// Gear joints coupling hinges and a slider: a wheel geared to a fixed wheel through a shared arm, and a train of
// two wheels driving a rack.
class Gears : public Test
{
public:
    static constexpr float k_smallRadius = 1.0f;
    static constexpr float k_largeRadius = 2.0f;

    Gears()
    {
        qxBody* ground = CreateGroundEdge(m_world, qxVec2(50.0f, 0.0f), qxVec2(-50.0f, 0.0f));

        qxCircleShape circle1;
        circle1.m_radius = k_smallRadius;
        qxCircleShape circle2;
        circle2.m_radius = k_largeRadius;
        qxPolygonShape bar;
        bar.SetAsBox(0.5f, 5.0f);

        // The large wheel rolls round the fixed small one at the end of an arm hinged to it.
        {
            qxBody* fixedWheel = CreateShapeBody(m_world, staticBody, qxVec2(10.0f, 9.0f), circle1, 5.0f);
            qxBody* arm = CreateShapeBody(m_world, dynamicBody, qxVec2(10.0f, 8.0f), bar, 5.0f);
            qxBody* wheel = CreateShapeBody(m_world, dynamicBody, qxVec2(10.0f, 6.0f), circle2, 5.0f);

            qxRevoluteJointDef jd;
            jd.Initialize(arm, fixedWheel, qxVec2(10.0f, 9.0f));
            qxJoint* armHinge = m_world->CreateJoint(&jd);
            jd.Initialize(arm, wheel, qxVec2(10.0f, 6.0f));
            qxJoint* wheelHinge = m_world->CreateJoint(&jd);

            CreateGear(fixedWheel, wheel, armHinge, wheelHinge, circle2.m_radius / circle1.m_radius);
        }

        // Small wheel, large wheel and rack in a row.
        {
            qxBody* body1 = CreateShapeBody(m_world, dynamicBody, qxVec2(-3.0f, 12.0f), circle1, 5.0f);
            qxRevoluteJointDef jd;
            jd.Initialize(ground, body1, qxVec2(-3.0f, 12.0f));
            m_hinge1 = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));

            qxBody* body2 = CreateShapeBody(m_world, dynamicBody, qxVec2(0.0f, 12.0f), circle2, 5.0f);
            jd.Initialize(ground, body2, qxVec2(0.0f, 12.0f));
            m_hinge2 = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));

            qxBody* body3 = CreateShapeBody(m_world, dynamicBody, qxVec2(2.5f, 12.0f), bar, 5.0f);
            qxPrismaticJointDef pjd;
            pjd.Initialize(ground, body3, qxVec2(2.5f, 12.0f), qxVec2(0.0f, 1.0f));
            pjd.lowerTranslation = -5.0f;
            pjd.upperTranslation = 5.0f;
            pjd.enableLimit = true;
            m_slider = static_cast<qxPrismaticJoint*>(m_world->CreateJoint(&pjd));

            m_gear1 = CreateGear(body1, body2, m_hinge1, m_hinge2, circle2.m_radius / circle1.m_radius);
            // The rack moves by the large wheel's rim.
            m_gear2 = CreateGear(body2, body3, m_hinge2, m_slider, -1.0f / circle2.m_radius);
        }
    }

    static Test* Create() { return new Gears; }

    // Couples joint1 and joint2 so that coordinate1 + ratio * coordinate2 holds.
    qxGearJoint* CreateGear(qxBody* bodyA, qxBody* bodyB, qxJoint* joint1, qxJoint* joint2, float ratio)
    {
        qxGearJointDef gd;
        gd.bodyA = bodyA;
        gd.bodyB = bodyB;
        gd.joint1 = joint1;
        gd.joint2 = joint2;
        gd.ratio = ratio;
        return static_cast<qxGearJoint*>(m_world->CreateJoint(&gd));
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        const float ratio1 = m_gear1->GetRatio();
        const float value1 = m_hinge1->GetJointAngle() + ratio1 * m_hinge2->GetJointAngle();
        m_renderer.DrawString(5, m_textY, "theta1 + %4.2f * theta2 = %4.2f", ratio1, value1);
        m_textY += k_textLineHeight;

        const float ratio2 = m_gear2->GetRatio();
        const float value2 = m_hinge2->GetJointAngle() + ratio2 * m_slider->GetJointTranslation();
        m_renderer.DrawString(5, m_textY, "theta2 + %4.2f * delta = %4.2f", ratio2, value2);
        m_textY += k_textLineHeight;
    }

    qxRevoluteJoint* m_hinge1;
    qxRevoluteJoint* m_hinge2;
    qxPrismaticJoint* m_slider;
    qxGearJoint* m_gear1;
    qxGearJoint* m_gear2;
};
