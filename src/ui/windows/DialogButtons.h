// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

enum class EnterKey {
    // " &Ok" is the default button: Enter in a field presses it.
    PressesOk,
    // Neither button is pressed by Enter: the window handles Enter in its own fields.
    LeftToWindow,
};

// Makes the " &Ok" / " &Annuler" pair that closes a dialog, named Btn_Ok and Btn_Cancel, into ok and
// cancel (in that order, which is their tab order).
void okCancelButtons(QWidget* parent, EnterKey enter, QPushButton*& ok, QPushButton*& cancel);
// The same pair added to the end of row behind a stretch, so that they sit at the right.
void addOkCancelButtons(QHBoxLayout* row, QWidget* parent, EnterKey enter, QPushButton*& ok,
                        QPushButton*& cancel);

// The " &Fermer" button of a window that only shows or acts at once, named Btn_Close.
QPushButton* closeButton(QWidget* parent);
// The same button added to the end of row behind a stretch.
QPushButton* addCloseButton(QHBoxLayout* row, QWidget* parent);

class QToolButton;
class QString;

// A small button beside a field that opens its picker (calendar, list, categories). It takes no focus,
// so that Tab goes from field to field. width 0: as wide as its text.
QToolButton* fieldButton(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                         int width = 0);
