#pragma once

#include <cstdio>
#include <string>

// A one-line bar of steps done, redrawn in place with carriage returns. It draws only when its stream is a
// terminal, so piped or redirected output never carries it, and it erases itself when done.
class ProgressBar
{
public:
    static constexpr int k_width = 30;

    ProgressBar(std::FILE* stream, int total);
    ~ProgressBar() { Finish(); }

    // Shows `done` of the total steps; draws only when the shown bar changes.
    void Update(int done);
    // Erases the bar; later calls do nothing.
    void Finish();

    bool IsShown() const { return m_enabled; }

    // The bar's text for `done` of `total`: "[#####---...]  42%  252/600".
    static std::string Render(int done, int total);

private:
    std::FILE* m_stream;
    int m_total;
    bool m_enabled;
    // Thousandths of the total last drawn; -1 before the first drawing.
    int m_drawn = -1;
    size_t m_drawnLength = 0;
};
