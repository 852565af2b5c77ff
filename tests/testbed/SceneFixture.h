#pragma once

#include "testbed/framework/Test.h"

#include "TextRecorder.h"
#include "Vec2Compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Builds one scene through its factory, records its overlay text and steps it frame by frame as the shell does.
template <typename Scene> class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(static_cast<Scene*>(Scene::Create()));
        scene->m_renderer.SetTextSink(&recorder);
    }

    // Runs count frames; the recorder keeps the text of the last one.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            recorder.Clear();
            scene->m_textY = k_textTop;
            scene->Step(&settings);
        }
    }

    // The screen lines of the last frame, in order.
    std::vector<std::string> ScreenLines() const
    {
        std::vector<std::string> lines;
        for (const TextRecorder::Line& line : recorder.lines)
        {
            if (!line.world)
            {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    std::unique_ptr<Scene> scene;
    Settings settings;
    TextRecorder recorder;
};
