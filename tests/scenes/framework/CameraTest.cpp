#include "scenes/framework/Camera.h"
#include "testbed/framework/Panel.h"

#include <gtest/gtest.h>

TEST(Camera, ExtentsFollowAspectRatioAndZoom)
{
    struct Case
    {
        int tw, th;
        float zoom;
        float ex, ey;
    };
    const Case cases[] = {
        {440, 480, 1.0f, (440.0f / 480.0f) * 25.0f, 25.0f},
        {480, 480, 1.0f, 25.0f, 25.0f},
        {960, 480, 2.0f, 100.0f, 50.0f},
        {480, 480, 0.5f, 12.5f, 12.5f},
    };
    for (const Case& c : cases)
    {
        qxVec2 e = ViewExtents(c.tw, c.th, c.zoom);
        EXPECT_FLOAT_EQ(e.x, c.ex) << c.tw << "x" << c.th << " zoom " << c.zoom;
        EXPECT_FLOAT_EQ(e.y, c.ey) << c.tw << "x" << c.th << " zoom " << c.zoom;
    }
}

TEST(Camera, ScreenCornersAndCentreMapToTheViewRectangle)
{
    const qxVec2 c(3.0f, 20.0f);
    const int tw = 440, th = 480;
    const qxVec2 e = ViewExtents(tw, th, 1.0f);

    // Window y grows downwards: the top-left pixel is the world's upper-left corner.
    qxVec2 topLeft = ScreenToWorld(0, 0, tw, th, c, 1.0f);
    EXPECT_FLOAT_EQ(topLeft.x, c.x - e.x);
    EXPECT_FLOAT_EQ(topLeft.y, c.y + e.y);

    qxVec2 bottomRight = ScreenToWorld(tw, th, tw, th, c, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, c.x + e.x);
    EXPECT_FLOAT_EQ(bottomRight.y, c.y - e.y);

    qxVec2 centre = ScreenToWorld(tw / 2, th / 2, tw, th, c, 1.0f);
    EXPECT_FLOAT_EQ(centre.x, c.x);
    EXPECT_FLOAT_EQ(centre.y, c.y);
}

TEST(Camera, ScreenToWorldFollowsTheStatedBlend)
{
    const qxVec2 c(-1.5f, 7.25f);
    const int tw = 440, th = 480, x = 123, y = 321;
    const float zoom = 1.7f;
    float u = x / float(tw);
    float v = (th - y) / float(th);
    float r = float(tw) / float(th);
    qxVec2 e(r * 25.0f, 25.0f);
    e *= zoom;
    qxVec2 lower = c - e, upper = c + e;
    qxVec2 p = ScreenToWorld(x, y, tw, th, c, zoom);
    EXPECT_EQ(p.x, (1.0f - u) * lower.x + u * upper.x);
    EXPECT_EQ(p.y, (1.0f - v) * lower.y + v * upper.y);
}

TEST(Camera, KeyZoomStopsAtTheLimitsAndTheWheelDoesNot)
{
    float zoom = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        zoom = KeyZoomIn(zoom);
    }
    EXPECT_FLOAT_EQ(zoom, 0.02f);

    zoom = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        zoom = KeyZoomOut(zoom);
    }
    EXPECT_FLOAT_EQ(zoom, 20.0f);

    float wheel = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        wheel = WheelZoom(wheel, 1);
    }
    EXPECT_LT(wheel, 0.02f);
    wheel = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        wheel = WheelZoom(wheel, -1);
    }
    EXPECT_GT(wheel, 20.0f);

    EXPECT_FLOAT_EQ(WheelZoom(1.0f, 1), 1.0f / 1.1f);
    EXPECT_FLOAT_EQ(WheelZoom(1.0f, -1), 1.1f);
    EXPECT_FLOAT_EQ(WheelZoom(1.0f, 0), 1.1f);
}

TEST(PanelLayout, ViewportIsTheWindowLessThePanel)
{
    int x = -1, y = -1, w = -1, h = -1;
    GetViewportArea(640, 480, &x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 640 - k_panelWidth);
    EXPECT_EQ(h, 480);

    // A window narrower than the panel leaves nothing, never a negative size.
    GetViewportArea(k_panelWidth - 50, 0, &x, &y, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Camera, FitViewShowsTheWholeBoxWithItsMargin)
{
    struct Case
    {
        qxVec2 lower, upper;
        int tw, th;
        qxVec2 center;
        float zoom;
    };
    // 440 x 480: the view is 25 * 440 / 480 wide at zoom 1, so a wide box is bound by its width, a tall one by height.
    const Case cases[] = {
        {qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 40.0f), 440, 480, qxVec2(0.0f, 20.0f), 1.1f * 20.0f / 25.0f},
        {qxVec2(-60.0f, -5.0f), qxVec2(40.0f, 5.0f), 440, 480, qxVec2(-10.0f, 0.0f),
         1.1f * 50.0f / (25.0f * 440.0f / 480.0f)},
        // Beyond the zoom limits: clamped, a point gets the default zoom.
        {qxVec2(-1e5f, 0.0f), qxVec2(1e5f, 1.0f), 440, 480, qxVec2(0.0f, 0.5f), k_zoomMax},
        {qxVec2(0.0f, 0.0f), qxVec2(0.01f, 0.01f), 440, 480, qxVec2(0.005f, 0.005f), k_zoomMin},
        {qxVec2(3.0f, 4.0f), qxVec2(3.0f, 4.0f), 440, 480, qxVec2(3.0f, 4.0f), 1.0f},
    };
    for (const Case& c : cases)
    {
        qxVec2 center;
        float zoom = 0.0f;
        FitView(c.lower, c.upper, c.tw, c.th, &center, &zoom);
        EXPECT_FLOAT_EQ(center.x, c.center.x) << c.lower.x;
        EXPECT_FLOAT_EQ(center.y, c.center.y) << c.lower.x;
        EXPECT_FLOAT_EQ(zoom, c.zoom) << c.lower.x;
        if (zoom > k_zoomMin && zoom < k_zoomMax)
        {
            // The box's corners are inside the view, the margin to spare.
            const qxVec2 e = ViewExtents(c.tw, c.th, zoom);
            EXPECT_LE(c.upper.x - center.x, e.x / 1.1f + 1e-4f);
            EXPECT_LE(c.upper.y - center.y, e.y / 1.1f + 1e-4f);
        }
    }
}
