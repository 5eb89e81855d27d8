// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Placement.h"

#include <algorithm>

namespace Placement {

// Computes window rectangles from the work area alone, keeping no state. restore falls back on the
// centred default when the stored rectangle does not fit, and toggleMaximise swaps between that
// default and the full work area. For a 1920x1040 area at 0,0 the default lands at 560,220; for
// 640x480 the offsets -80 and -60 become 0.
QRect centredDefault(const QRect& wa) {
    const int w = 800, h = 600;
    int left = wa.left() + (wa.width() - w) / 2;
    int top = wa.top() + (wa.height() - h) / 2;
    return {std::max(left, 0), std::max(top, 0), w, h};
}

QRect restore(int left, int top, int width, int height, const QRect& wa) {
    QRect r;
    // Not wa.right(), which is one less than left + width: a window flush with the edge still
    // fits.
    const int right = wa.left() + wa.width();
    const int bottom = wa.top() + wa.height();
    if (width < 0 || height < 0 || left + width > right || top + height > bottom) {
        r = centredDefault(wa);
    } else {
        r = QRect(left, top, width, height);
    }
    // A negative stored position with a valid size gets here: left -20, width 1000 in a 1920 area
    // becomes 460.
    if (r.left() < 0) {
        r.moveLeft(wa.left() + (wa.width() - r.width()) / 2);
        if (r.left() < 0) {
            r.moveLeft(0);
        }
    }
    if (r.top() < 0) {
        r.moveTop(wa.top() + (wa.height() - r.height()) / 2);
        if (r.top() < 0) {
            r.moveTop(0);
        }
    }
    return r;
}

bool coversWorkArea(const QRect& c, const QRect& wa) {
    return c.left() == wa.left() && c.top() == wa.top() && c.width() == wa.width() &&
           c.height() == wa.height();
}

Toggle toggleMaximise(const QRect& client, const QRect& wa) {
    if (coversWorkArea(client, wa)) {
        return {centredDefault(wa), QStringLiteral("Agrandir")};
    }
    return {wa, QStringLiteral("Réduire")};
}

} // namespace Placement
