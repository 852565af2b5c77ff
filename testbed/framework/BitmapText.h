// Overlay text drawn as pixel rectangles from Dear ImGui's built-in font, so that it shows wherever immediate-mode
// GL draws: GLUT's bitmap fonts and raster positions do not exist in a browser.
#pragma once

/// Draws text in the current colour with its baseline at window pixel (x, y), counted from the top-left corner,
/// under a projection that maps window pixels one to one. With a scale above 1 each glyph texel covers scale x scale
/// pixels (screens with several pixels to a point).
void DrawBitmapText(int x, int y, const char* text, int scale = 1);

/// How many pixels DrawBitmapText lights for the text.
int BitmapTextLitPixels(const char* text);
