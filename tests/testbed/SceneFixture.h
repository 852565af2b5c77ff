#pragma once

#include "testbed/framework/Test.h"

#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <memory>

// A freshly built scene with its overlay text recorded, stepped as the shell does: the text cursor back at the
// top before every frame.
template <typename Scene> class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(new Scene);
        scene->m_renderer.SetTextSink(&recorder);
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            recorder.Clear();
            scene->m_textY = k_textTop;
            scene->Step(&settings);
        }
    }

    std::unique_ptr<Scene> scene;
    Settings settings;
    TextRecorder recorder;
};
