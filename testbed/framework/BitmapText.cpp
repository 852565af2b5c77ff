#include "testbed/framework/BitmapText.h"

#include <GL/gl.h>
#include <imgui.h>

namespace
{

// The font's 13-pixel glyphs, rasterised once; it needs no ImGui context.
struct BitmapFont
{
    // The atlas owns both the font and the texels, so the pointers below are valid only as long as
    // it lives.
    ImFontAtlas atlas;
    ImFont* font = nullptr;
    unsigned char* texels = nullptr;
    int width = 0;
    int height = 0;

    BitmapFont()
    {
        font = atlas.AddFontDefault();
        atlas.GetTexDataAsAlpha8(&texels, &width, &height);
    }

    bool Lit(int u, int v) const { return texels[v * width + u] >= 128; }
};

const BitmapFont& Font()
{
    static const BitmapFont font;
    return font;
}

// Calls run(x0, y, x1) for every horizontal run of lit pixels of the text placed with its baseline at (x, y).
template <typename Run> void ForEachLitRun(int x, int y, const char* text, Run run)
{
    const BitmapFont& f = Font();
    const int top = y - static_cast<int>(f.font->Ascent);
    float penX = static_cast<float>(x);
    for (const char* c = text; *c != '\0'; ++c)
    {
        const ImFontGlyph* glyph = f.font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(*c)));
        if (glyph == nullptr)
        {
            continue;
        }
        // Texture coordinates are fractions of the atlas size; adding a half before truncating
        // turns a product such as 9.9999 into texel 10 instead of 9.
        const int u0 = static_cast<int>(glyph->U0 * f.width + 0.5f);
        const int v0 = static_cast<int>(glyph->V0 * f.height + 0.5f);
        const int u1 = static_cast<int>(glyph->U1 * f.width + 0.5f);
        const int v1 = static_cast<int>(glyph->V1 * f.height + 0.5f);
        const int left = static_cast<int>(penX + glyph->X0);
        const int rowTop = top + static_cast<int>(glyph->Y0);
        for (int v = v0; v < v1; ++v)
        {
            int u = u0;
            while (u < u1)
            {
                if (!f.Lit(u, v))
                {
                    ++u;
                    continue;
                }
                const int start = u;
                while (u < u1 && f.Lit(u, v))
                {
                    ++u;
                }
                // The end is exclusive: with u0 = 10 and texels 12 to 14 lit, the run goes from
                // left + 2 to left + 5, three pixels.
                run(left + (start - u0), rowTop + (v - v0), left + (u - u0));
            }
        }
        penX += glyph->AdvanceX;
    }
}

void Rectangle(int x0, int y0, int x1, int y1)
{
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
}

} // namespace

void DrawBitmapText(int x, int y, const char* text, int scale)
{
    glBegin(GL_TRIANGLES);
    if (scale <= 1)
    {
        ForEachLitRun(x, y, text, [](int x0, int py, int x1) { Rectangle(x0, py, x1, py + 1); });
    }
    else
    {
        // Runs about the origin, then every texel blown up about the baseline's start.
        ForEachLitRun(0, 0, text, [x, y, scale](int x0, int py, int x1) {
            Rectangle(x + x0 * scale, y + py * scale, x + x1 * scale, y + (py + 1) * scale);
        });
    }
    glEnd();
}

int BitmapTextLitPixels(const char* text)
{
    int count = 0;
    ForEachLitRun(0, 0, text, [&count](int x0, int, int x1) { count += x1 - x0; });
    return count;
}
