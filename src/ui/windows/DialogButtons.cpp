// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

// Builds the small buttons that dialogs share, with their labels, object names and Enter behaviour
// set in one place. Each maker only creates a widget under the given parent, which owns it and
// deletes it. The two functions that take a row call the matching maker first, then put the result
// behind a stretch. A caller with another layout can use the makers alone and place the buttons
// itself.
void okCancelButtons(QWidget* parent, EnterKey enter, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral(" &Ok"), parent);
    ok->setObjectName(QStringLiteral("Btn_Ok"));
    cancel = new QPushButton(QStringLiteral(" &Annuler"), parent);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    switch (enter) {
    case EnterKey::PressesOk:
        ok->setDefault(true);
        break;
    case EnterKey::LeftToWindow:
        // A push button inside a QDialog is auto-default from the start, so leaving setDefault out
        // is not enough. Both must be turned off, or Enter could still press one of them.
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        break;
    }
}

void addOkCancelButtons(QHBoxLayout* row, QWidget* parent, EnterKey enter, QPushButton*& ok,
                        QPushButton*& cancel) {
    okCancelButtons(parent, enter, ok, cancel);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
}

QPushButton* closeButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral(" &Fermer"), parent);
    b->setObjectName(QStringLiteral("Btn_Close"));
    return b;
}

QPushButton* addCloseButton(QHBoxLayout* row, QWidget* parent) {
    QPushButton* b = closeButton(parent);
    row->addStretch(1);
    row->addWidget(b);
    return b;
}

QToolButton* fieldButton(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                         int width) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    // Zero or a negative width leaves the button to its size hint.
    if (width > 0) {
        b->setFixedWidth(width);
    }
    return b;
}
