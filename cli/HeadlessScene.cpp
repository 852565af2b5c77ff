#include "cli/HeadlessScene.h"

#include "cli/ProfileFields.h"

#include "scenes/framework/TestEntries.h"

// `index` is used unchecked, so it must lie within the catalog, as a non-negative FindScene result
// does.
HeadlessScene::HeadlessScene(int index, float hz) : m_index(index), m_test(g_testEntries[index].factory())
{
    m_settings.stepHz = hz;
}

void HeadlessScene::StepFrame()
{
    m_test->m_textY = k_textTop;
    m_test->Step(&m_settings);
}

const char* HeadlessScene::Title() const
{
    return g_testEntries[m_index].title;
}

qxProfile HeadlessScene::AverageProfile() const
{
    qxProfile average = {};
    // Guards the division when no step has counted; a sum of 300 ms over 600 steps averages 0.5
    // ms.
    if (m_test->m_stepIndex > 0)
    {
        const float scale = 1.0f / static_cast<float>(m_test->m_stepIndex);
        for (const ProfileField& field : k_profileFields)
        {
            average.*field.member = scale * (m_test->m_profileSum.*field.member);
        }
    }
    return average;
}
