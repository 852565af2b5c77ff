#pragma once

#include "testbed/framework/Test.h"

#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <memory>

// Runs one scene frame by frame as the shell does, with the overlay text of the last frame recorded.
template <typename Scene> class SceneRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(new Scene);
        scene->m_renderer.SetTextSink(&recorder);
    }

    // Each frame starts the text at the top and forgets the previous frame's lines.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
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
