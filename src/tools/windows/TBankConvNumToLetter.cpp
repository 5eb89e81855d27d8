// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/TBankConvNumToLetter.h"

#include "data/AttributeStore.h"
#include "data/Database.h"
#include "data/Format.h"
#include "tools/NumberWords.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A program setting (user -1): the converter works with or without a folder open.
const QString spellingClass = QStringLiteral("ConvNumToLetterRecommended");
// Passed with spellingClass to both the read and the write of the setting; the two calls must keep
// the same pair, or the saved choice is not found again.
const QString logical = QStringLiteral("Logical");

} // namespace

// Builds the widgets, restores the saved spelling, and only then connects the signals. After that,
// each edit of the number and each click on the box recomputes the words, so there is no button to
// start the conversion.
TBankConvNumToLetter::TBankConvNumToLetter(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TBankConvNumToLetter"));
    auto* lay = new QVBoxLayout(this);
    auto* numberLabel = new QLabel(QStringLiteral("&Somme en chiffres :"), this);
    Ed_Number = new QLineEdit(this);
    Ed_Number->setObjectName(QStringLiteral("Ed_Number"));
    Ed_Number->setToolTip(QStringLiteral("Virgule ou point pour les centimes, blancs entre les milliers"));
    numberLabel->setBuddy(Ed_Number);
    lay->addWidget(numberLabel);
    lay->addWidget(Ed_Number);
    Check_Recommended = new QCheckBox(QStringLiteral("Orthographe &recommandée"), this);
    Check_Recommended->setObjectName(QStringLiteral("Check_Recommended"));
    Check_Recommended->setToolTip(
        QStringLiteral("Traits d'union entre tous les mots du nombre (orthographe de 1990)"));
    lay->addWidget(Check_Recommended);
    auto* lettersLabel = new QLabel(QStringLiteral("Somme en &lettres :"), this);
    Memo_Letters = new QPlainTextEdit(this);
    Memo_Letters->setObjectName(QStringLiteral("Memo_Letters"));
    Memo_Letters->setReadOnly(true);
    Memo_Letters->setMinimumSize(460, 110);
    lettersLabel->setBuddy(Memo_Letters);
    lay->addWidget(lettersLabel);
    lay->addWidget(Memo_Letters, 1);
    auto* row = new QHBoxLayout;
    Btn_Execute = new QPushButton(QStringLiteral("Copier la somme en lettres dans le presse-papier"), this);
    Btn_Execute->setObjectName(QStringLiteral("Btn_Execute"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the number
    // field could then trigger the copy.
    Btn_Execute->setAutoDefault(false);
    row->addWidget(Btn_Execute);
    Btn_Close = addCloseButton(row, this);
    lay->addLayout(row);

    // Stays false, the traditional spelling, when there is no store or the read assigns nothing.
    bool recommended = false;
    if (ctx_.obj) {
        runGuarded(ctx_.dialogs, this,
                   [&] { recommended = ctx_.obj->getBoolean(-1, spellingClass, logical, false); });
    }
    Check_Recommended->setChecked(recommended);

    prepareWindow(ctx_, this, QStringLiteral("  Conversion de chiffres en lettres"));
    connect(Ed_Number, &QLineEdit::textChanged, this, &TBankConvNumToLetter::Ed_NumberChange);
    connect(Check_Recommended, &QCheckBox::clicked, this, &TBankConvNumToLetter::Check_RecommendedClick);
    connect(Btn_Execute, &QPushButton::clicked, this, &TBankConvNumToLetter::Btn_ExecuteClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    // Brings the letters in line with the still empty field through the same path as later edits.
    Ed_NumberChange();
    Ed_Number->setFocus();
}

// Recomputes the words from the field and the box, keeping no state of its own. For 80200 the
// traditional spelling gives "Quatre-vingt mille deux cents euros" and the recommended one
// "Quatre-vingt-mille-deux-cents euros".
void TBankConvNumToLetter::Ed_NumberChange() {
    // An empty field is the start of typing, not a mistake.
    if (Ed_Number->text().trimmed().isEmpty()) {
        Memo_Letters->clear();
        return;
    }
    bool ok = false;
    const double v = Format::parseAmount(Ed_Number->text(), &ok);
    QString words;
    if (ok) {
        words = NumberWords::amountInWords(v, Check_Recommended->isChecked() ? NumberWords::Spelling::Recommended
                                                                             : NumberWords::Spelling::Traditional);
    }
    // Words are empty in two cases, which share this message: the text did not parse, or the
    // amount is one that amountInWords does not write, such as 1e12 and above. Zero is not among
    // them, as it gives "Zéro euro".
    Memo_Letters->setPlainText(words.isEmpty() ? QStringLiteral("Erreur dans la somme en chiffres") : words);
}

// Runs on user clicks only, since setChecked does not emit clicked; restoring the setting
// therefore never writes it back. Without a store the choice lasts as long as the window.
void TBankConvNumToLetter::Check_RecommendedClick() {
    if (ctx_.obj) {
        runGuarded(ctx_.dialogs, this, [&] {
            ctx_.obj->setBoolean(-1, spellingClass, logical, Check_Recommended->isChecked());
        });
    }
    // Outside the guarded call, so the words depend on the box and not on the setting having been
    // stored.
    Ed_NumberChange();
}

void TBankConvNumToLetter::Btn_ExecuteClick() {
    // copy() takes only the selected text, so whatever part the user had selected is first widened
    // to the whole.
    Memo_Letters->selectAll();
    Memo_Letters->copy();
    ctx_.dialogs.information(this, QStringLiteral("Vous pouvez maintenant copier la somme en lettres dans un "
                                                  "autre logiciel ou document."));
}
