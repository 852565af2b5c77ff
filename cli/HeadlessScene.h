#pragma once

#include "scenes/framework/Test.h"

#include <memory>

// A catalog scene stepped frame by frame as the testbed's shell runs it, with the settings' defaults and no window:
// the text cursor goes back to the top before each frame and the scene's own Step runs, so scenes that act in
// their Step behave as they do on screen. The renderer issues no drawing without a window.
class HeadlessScene
{
public:
    // Builds the scene at `index` of the catalog; `hz` is the step rate the shell would copy into the settings.
    HeadlessScene(int index, float hz);

    // One frame: one call of the scene's Step.
    void StepFrame();

    qxWorld* World() const { return m_test->m_world; }
    const char* Title() const;
    // The timings of the last step.
    const qxProfile& LastProfile() const { return m_test->m_world->GetProfile(); }
    // Each timer's sum over the frames taken, divided by the steps of positive length, as the testbed's profile
    // overlay averages; all 0 before the first such step.
    qxProfile AverageProfile() const;

private:
    int m_index;
    Settings m_settings;
    std::unique_ptr<Test> m_test;
};
