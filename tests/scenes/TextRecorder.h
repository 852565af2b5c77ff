#pragma once

#include "scenes/framework/SceneDraw.h"

#include <string>
#include <vector>

// Records the text the renderer would draw, in order, instead of drawing it.
class TextRecorder : public SceneTextSink
{
public:
    struct Line
    {
        bool world;
        int x, y;
        qxVec2 pw;
        std::string text;
    };

    void ScreenText(int x, int y, const char* text) override { lines.push_back({false, x, y, qxVec2(0, 0), text}); }
    void WorldText(const qxVec2& pw, const char* text) override { lines.push_back({true, 0, 0, pw, text}); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
        {
            texts.push_back(line.text);
        }
        return texts;
    }

    bool Has(const std::string& text) const
    {
        for (const Line& line : lines)
        {
            if (line.text == text)
            {
                return true;
            }
        }
        return false;
    }

    void Clear() { lines.clear(); }

    std::vector<Line> lines;
};
