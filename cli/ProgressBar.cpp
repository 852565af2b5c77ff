#include "cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace
{
// Thousandths of the total, clamped: the bar never runs past either end.
int Permille(int done, int total)
{
    if (total <= 0)
    {
        return 1000;
    }
    const long long clamped = std::min<long long>(std::max(done, 0), total);
    return static_cast<int>(clamped * 1000 / total);
}
} // namespace

ProgressBar::ProgressBar(std::FILE* stream, int total)
    : m_stream(stream), m_total(total), m_enabled(::isatty(::fileno(stream)) == 1)
{
}

std::string ProgressBar::Render(int done, int total)
{
    const int permille = Permille(done, total);
    const int filled = permille * k_width / 1000;
    std::string text = "[";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(k_width - filled), '-');
    char tail[64];
    std::snprintf(tail, sizeof(tail), "] %3d%%  %d/%d", permille / 10, std::min(std::max(done, 0), total), total);
    return text + tail;
}

void ProgressBar::Update(int done)
{
    if (!m_enabled)
    {
        return;
    }
    const int permille = Permille(done, m_total);
    // The count is part of the text, so the last step is always drawn even when the thousandths stay put.
    if (permille == m_drawn && done != m_total)
    {
        return;
    }
    m_drawn = permille;
    const std::string text = Render(done, m_total);
    m_drawnLength = text.size();
    std::fprintf(m_stream, "\r%s", text.c_str());
    std::fflush(m_stream);
}

void ProgressBar::Finish()
{
    if (!m_enabled)
    {
        return;
    }
    m_enabled = false;
    if (m_drawn >= 0)
    {
        std::fprintf(m_stream, "\r%s\r", std::string(m_drawnLength, ' ').c_str());
        std::fflush(m_stream);
    }
}
