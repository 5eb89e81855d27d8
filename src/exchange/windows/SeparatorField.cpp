// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/SeparatorField.h"

#include "exchange/Fields.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Pickers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Builds a row made of a read-only field naming the separator, a button opening the list of
// choices and a free field for another character, and keeps separator_ in step with them. A pick
// only changes the text of Ed_Separator; its textChanged signal then runs choiceChanged, which
// works out the separator and emits separatorChanged. Typing in Edit1 does the same directly, but
// only while "Autre caractère" is chosen.
SeparatorField::SeparatorField(QWidget* parent) : QObject(parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Séparateur utilisé"), parent));
    Ed_Separator = new QLineEdit(QStringLiteral("Tabulation"), parent);
    Ed_Separator->setObjectName(QStringLiteral("Ed_Separator"));
    Ed_Separator->setReadOnly(true);
    Ed_Separator->setMinimumWidth(140);
    Ed_Separator->installEventFilter(this);
    row->addWidget(Ed_Separator);
    SeparateurBtn = fieldButton(parent, QStringLiteral("SeparateurBtn"), QStringLiteral("..."),
                                QStringLiteral("Choisir le séparateur"));
    row->addWidget(SeparateurBtn);
    Edit1 = new QLineEdit(parent);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(10);
    Edit1->setMaximumWidth(80);
    Edit1->hide();
    row->addWidget(Edit1);
    row->addStretch();
    layout_ = row;

    // Connected after the initial texts are set, so building the row emits no separatorChanged.
    connect(SeparateurBtn, &QToolButton::clicked, this, &SeparatorField::pick);
    connect(Ed_Separator, &QLineEdit::textChanged, this, &SeparatorField::choiceChanged);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (Ed_Separator->text() == QStringLiteral("Autre caractère")) {
            separator_ = t.left(10);
            Q_EMIT separatorChanged(separator_);
        }
    });
}

// Enter opens the list, since nothing can be typed in the read-only field. Returning true consumes
// the key, which would otherwise go on to the dialog and could press its default button.
bool SeparatorField::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Ed_Separator && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

// A cancelled list leaves the choice alone. Picking the current entry again does not change the
// text, so no signal follows.
void SeparatorField::pick() {
    const std::optional<QString> choice = pickFromList(Ed_Separator, Fields::separatorChoices());
    if (choice && !choice->isEmpty()) {
        Ed_Separator->setText(*choice);
    }
}

void SeparatorField::choiceChanged() {
    Edit1->hide();
    const QString choice = Ed_Separator->text();
    // Edit1 keeps its text while hidden, so coming back to "Autre caractère" starts from what was
    // typed before.
    const std::optional<QString> sep = Fields::separatorFor(choice, Edit1->text());
    if (choice == QStringLiteral("Autre caractère")) {
        Edit1->show();
        Edit1->setFocus();
        Edit1->selectAll();
    }
    // Without a value, the previous separator_ stays in force and nothing is emitted.
    if (sep) {
        separator_ = *sep;
        Q_EMIT separatorChanged(separator_);
    }
}
