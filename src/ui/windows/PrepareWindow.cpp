// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/PrepareWindow.h"

#include "ui/windows/WindowContext.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

QString windowCaption(const QString& title) {
    int i = 0;
    while (i < title.size() && title[i].isSpace()) {
        ++i;
    }
    const QString trimmed = title.mid(i);
    return trimmed.isEmpty() ? QStringLiteral(" ") : trimmed;
}

void applyHints(QWidget* window, bool hints) {
    // Tool tips are kept in a property so that they come back when hints are turned on again.
    window->setProperty("cartovanelHintsOn", hints);
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QVariant saved = w->property("cartovanelHint");
        if (!saved.isValid()) {
            w->setProperty("cartovanelHint", w->toolTip());
            saved = w->toolTip();
        }
        w->setToolTip(hints ? saved.toString() : QString());
    }
}

void setHint(QWidget* w, const QString& hint) {
    if (!w->property("cartovanelHint").isValid()) {
        w->setToolTip(hint);
        return;
    }
    w->setProperty("cartovanelHint", hint);
    const QVariant on = w->window()->property("cartovanelHintsOn");
    w->setToolTip(!on.isValid() || on.toBool() ? hint : QString());
}

void prepareWindow(QWidget* window, const QString& title, bool withMaximise) {
    window->setWindowTitle(windowCaption(title));
    Qt::WindowFlags flags = window->windowFlags();
    if (withMaximise) {
        flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags &= ~Qt::WindowMaximizeButtonHint;
    }
    // Without CustomizeWindowHint the desktop ignores the button hints and gives every dialog its
    // default buttons, a maximise button included.
    flags |= Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    window->setWindowFlags(flags);
    if (window->objectName() != QLatin1String("MainForm")) {
        if (QWidget* owner = window->parentWidget()) {
            // A dialog centres itself over its owner when it is shown, at its size of that moment;
            // only other windows are placed here.
            if (!qobject_cast<QDialog*>(window) && window->isWindow()) {
                if (!window->testAttribute(Qt::WA_Resized)) {
                    window->adjustSize();
                }
                const QPoint c = owner->window()->geometry().center();
                window->move(c.x() - window->width() / 2, c.y() - window->height() / 2);
            }
        }
    }
}

void prepareWindow(const WindowContext& ctx, QWidget* window, const QString& title, bool withMaximise) {
    applyHints(window, ctx.session.hints);
    prepareWindow(window, title, withMaximise);
}

namespace {

class WholeScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        // Qt holds a scrolling area's hint to a few dozen lines; this one asks for all it shows, and
        // for its bar's width so that a held height does not hide the right edge.
        const int f = 2 * frameWidth();
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return inner + QSize(f + verticalScrollBar()->sizeHint().width(), f);
    }
};

} // namespace

QScrollArea* wholeScrollArea(QWidget* parent) {
    auto* area = new WholeScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return area;
}

namespace {

// The room a window may take on its screen (its owner's, else its own), less the desktop's title bar
// and borders that come round the window's own area; empty without a screen.
QSize screenRoom(QWidget* window) {
    QWidget* owner = window->parentWidget();
    QScreen* screen = owner ? owner->screen() : window->screen();
    return screen ? screen->availableGeometry().size() - QSize(16, 40) : QSize();
}

} // namespace

void fitToScreen(QWidget* window) {
    if (const QSize room = screenRoom(window); room.isValid()) {
        window->resize(window->sizeHint().boundedTo(room));
    }
}

void resizeWithin(QWidget* window, int width, int height) {
    const QSize room = screenRoom(window);
    window->resize(room.isValid() ? QSize(width, height).boundedTo(room) : QSize(width, height));
}
