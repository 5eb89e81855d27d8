#pragma once

#include <QRect>

// Main window placement rules. Rectangles are the client area (left, top, width, height).
namespace Placement {

// The stored placement (each -1 when never saved) laid into the work area.
QRect restore(int left, int top, int width, int height, const QRect& workArea);
// 800x600 centred in the work area, clamped to 0 at the left and top.
QRect centredDefault(const QRect& workArea);
// True when the window covers the whole work area (it is "maximised").
bool coversWorkArea(const QRect& client, const QRect& workArea);

} // namespace Placement
