// Where the panel drew each labelled item, for the browser test to click it as a user would. Dear ImGui reports
// every item to these hooks (its test engine's) once the page asks for an item.
#include "imgui.h"
#include "imgui_internal.h"

#include <emscripten.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
struct DrawnItem
{
    ImRect rect;
    int frame = -1;
};

std::map<std::string, DrawnItem> s_drawn;
} // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, const ImRect&, ImGuiID) {}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* context, ImGuiID, const char* label, ImGuiItemStatusFlags)
{
    DrawnItem& item = s_drawn[label];
    item.rect = context->LastItemData.Rect;
    item.frame = context->FrameCount;
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID)
{
    return nullptr;
}

extern "C"
{

    /// "x y w h" of the item labelled `label` (its full label, "##" part included) in window pixels as the last
    /// frame drew it, or an empty text when that frame did not draw it. The first call starts the watching.
    EMSCRIPTEN_KEEPALIVE const char* qxWebPanelItem(const char* label)
    {
        static char text[96];
        text[0] = '\0';
        ImGuiContext* context = ImGui::GetCurrentContext();
        if (context == nullptr)
        {
            return text;
        }
        context->TestEngineHookItems = true;
        const auto found = s_drawn.find(label);
        // The frame that is being built counts too: a call between frames sees the one drawn last.
        if (found != s_drawn.end() && found->second.frame >= context->FrameCount - 1)
        {
            const ImRect& r = found->second.rect;
            std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", r.Min.x, r.Min.y, r.Max.x - r.Min.x,
                          r.Max.y - r.Min.y);
        }
        return text;
    }
}
