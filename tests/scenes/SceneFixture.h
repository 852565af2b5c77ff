#pragma once

#include "scenes/framework/Test.h"

#include "TextRecorder.h"
#include "Vec2Compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A fresh scene of one class per test, its overlay text recorded, stepped frame by frame as the shell does.
template <typename Scene> class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override { Rebuild(); }

    // A new scene in place of the current one, as the shell's restart does.
    void Rebuild()
    {
        scene.reset();
        scene.reset(new Scene);
        scene->m_renderer.SetTextSink(&recorder);
        recorder.Clear();
    }

    // Frames as the shell runs them: the text cursor back at the top, then the scene's step. The recorder keeps
    // the last frame's lines only.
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

    // Presses and releases each key in turn.
    void Press(const char* keys)
    {
        for (const char* k = keys; *k != '\0'; ++k)
        {
            scene->Keyboard(static_cast<unsigned char>(*k));
            scene->KeyboardUp(static_cast<unsigned char>(*k));
        }
    }

    // The last frame wrote exactly these screen lines, in order, down the left edge one line height apart.
    void ExpectOverlay(const std::vector<std::string>& texts)
    {
        EXPECT_EQ(recorder.Texts(), texts);
        for (size_t i = 0; i < recorder.lines.size(); ++i)
        {
            EXPECT_FALSE(recorder.lines[i].world) << i;
            EXPECT_EQ(recorder.lines[i].x, 5) << i;
            EXPECT_EQ(recorder.lines[i].y, k_textTop + k_textLineHeight * static_cast<int>(i)) << i;
        }
    }

    std::unique_ptr<Scene> scene;
    Settings settings;
    TextRecorder recorder;
};
