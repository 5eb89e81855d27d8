// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QScrollArea;
class QWidget;

struct WindowContext;

// The frame rules every window applies at creation: a dialog centres on its owner, and the caption is
// the window's title text with its leading blanks removed (one blank when the title is only blanks).
// title: the window's title text as written ("  Liste des dossiers"). withMaximise: the window offers a
// maximise button. With the context, the controls' hints also follow the open folder's hint setting
// (ctx.session.hints); without it (the start-up messages, the wait and gauge windows, the pickers)
// they stay as written.
void prepareWindow(const WindowContext& ctx, QWidget* window, const QString& title,
                   bool withMaximise = false);
void prepareWindow(QWidget* window, const QString& title, bool withMaximise = false);
QString windowCaption(const QString& title);
// Shows or hides the tool tips of every control of the window.
void applyHints(QWidget* window, bool hints);
// Changes a control's tool tip after its window applied the hint setting: shown only while hints are.
void setHint(QWidget* w, const QString& hint);
// A scrolling area whose size hint is the whole of what it holds: a window built round it asks for its
// natural size, and fitToScreen holds it to the screen when that is too small.
QScrollArea* wholeScrollArea(QWidget* parent);
// Sizes a window to what it asks for, within the screen's free area (less room for the desktop's
// frame), so that a window taller or wider than a small screen keeps its buttons on it; its scrolling
// area takes the difference.
void fitToScreen(QWidget* window);
// Gives a window a size, held to the screen's free area (less room for the desktop's frame): a window
// meant to open large keeps its buttons on a small screen.
void resizeWithin(QWidget* window, int width, int height);
