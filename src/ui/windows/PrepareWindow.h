#pragma once

#include <QString>

class QWidget;

// The frame rules every window applies at creation: hints follow the hint flag, a dialog centres on its
// owner, and the caption is the window's title text with its leading blanks removed (one blank when the
// title is only blanks).
struct FrameState {
    bool modernSystem = true;
    bool centreOnOwner = true;
    bool hints = true;
};

FrameState& frameState();

// title: the window's title text as written ("  Liste des dossiers"). withMaximise: the window offers a
// maximise button.
void prepareWindow(QWidget* window, const QString& title, bool withMaximise = false);
QString windowCaption(const QString& title);
// Shows or hides the tool tips of every control of the window.
void applyHints(QWidget* window, bool hints);
