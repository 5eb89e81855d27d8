// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QString>

// Main window placement rules. Rectangles are the client area (left, top, width, height).
namespace Placement {

// The stored placement (each -1 when never saved) laid into the work area.
QRect restore(int left, int top, int width, int height, const QRect& workArea);
// 800x600 centred in the work area, clamped to 0 at the left and top.
QRect centredDefault(const QRect& workArea);
// True when the window covers the whole work area (it is "maximised").
bool coversWorkArea(const QRect& client, const QRect& workArea);

// The maximise / restore button: a window covering the work area goes back to 800x600 centred and its
// button then offers "Agrandir"; any other is laid over the work area and offers "Réduire".
struct Toggle {
    QRect client;
    QString hint;
};
Toggle toggleMaximise(const QRect& client, const QRect& workArea);

} // namespace Placement
