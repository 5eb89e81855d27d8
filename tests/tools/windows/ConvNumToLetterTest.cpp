// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"
#include "tools/windows/TBankConvNumToLetter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Checks the window that writes an amount in French words: what it accepts, the copy button, the
// spelling option and its menu entry. The tests type through the helper here, which empties the
// number field, sends the text key by key and reads the words back at once, with no button
// pressed, so the window has to update within the key events. Each test builds its own
// WindowFixture, and windows built on the same fixture share its context, which is how a
// remembered setting is seen. The child widgets are found by object name, and a renamed one would
// give a null pointer here.
QString lettersFor(TBankConvNumToLetter& w, const QString& typed) {
    auto* ed = w.findChild<QLineEdit*>(QStringLiteral("Ed_Number"));
    ed->clear();
    QTest::keyClicks(ed, typed);
    return w.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Letters"))->toPlainText();
}

} // namespace

class ConvNumToLetterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the operation entry accepts as an amount is written out; anything else says so.
    void typing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("letters");
        QTest::newRow("comma") << "1234,56" << "Mille deux cent trente-quatre euros et cinquante-six centimes";
        // A single decimal counts tenths, so 80.5 gives fifty centimes and not five.
        QTest::newRow("point") << "80.5" << "Quatre-vingts euros et cinquante centimes";
        // A round number of millions takes "d'euros", where 1234 or 80 takes plain "euros".
        QTest::newRow("group blanks") << "2 000 000" << "Deux millions d'euros";
        QTest::newRow("group blanks and one decimal") << "1 200,5" << "Mille deux cents euros et cinquante centimes";
        QTest::newRow("no-break blank") << QString::fromUtf8("1\u00a0000") << "Mille euros";
        QTest::newRow("currency after") << QString("21 EUR") << "Vingt et un euros";
        QTest::newRow("letters") << "12a" << "Erreur dans la somme en chiffres";
        QTest::newRow("exponent") << "1e3" << "Erreur dans la somme en chiffres";
        // Three decimals are refused rather than rounded: 0,001 does not become zero euros.
        QTest::newRow("third decimal") << "0,001" << "Erreur dans la somme en chiffres";
        QTest::newRow("sign") << "-5" << "Erreur dans la somme en chiffres";
        QTest::newRow("two marks") << "1,2,3" << "Erreur dans la somme en chiffres";
        // This is 10 to the power 12, thirteen digits. It is well formed, so the refusal comes
        // from its size alone, with the same message as for a malformed text.
        QTest::newRow("too large") << "1000000000000" << "Erreur dans la somme en chiffres";
    }
    void typing() {
        QFETCH(QString, typed);
        QFETCH(QString, letters);
        WindowFixture f;
        TBankConvNumToLetter w(*f.ctx);
        QCOMPARE(lettersFor(w, typed), letters);
    }

    // The copy button puts the words on the clipboard and tells the user where to paste them.
    void copy() {
        WindowFixture f;
        TBankConvNumToLetter w(*f.ctx);
        lettersFor(w, QStringLiteral("71"));
        // The clipboard is shared by the whole process, so it is emptied after the typing and
        // before the click: the text found afterwards can only come from the button.
        QApplication::clipboard()->clear();
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Btn_Execute")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Soixante et onze euros"));
        QCOMPARE(f.dialogs.last(QStringLiteral("information")),
                 QStringLiteral("Vous pouvez maintenant copier la somme en lettres dans un autre logiciel ou "
                                "document."));
    }

    // The recommended spelling rewrites what is shown at once and is remembered for the next time.
    void spellingRemembered() {
        WindowFixture f;
        {
            // The inner block destroys the first window before the second is built. Only the
            // fixture's context outlives it, so the ticked box seen in the second window must come
            // from what was stored there.
            TBankConvNumToLetter w(*f.ctx);
            QVERIFY(!w.findChild<QCheckBox*>(QStringLiteral("Check_Recommended"))->isChecked());
            QCOMPARE(lettersFor(w, QStringLiteral("21")), QStringLiteral("Vingt et un euros"));
            QTest::mouseClick(w.findChild<QCheckBox*>(QStringLiteral("Check_Recommended")), Qt::LeftButton);
            // No key is pressed between the click and this check: ticking the box alone has to
            // turn "Vingt et un" into "Vingt-et-un".
            QCOMPARE(w.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Letters"))->toPlainText(),
                     QStringLiteral("Vingt-et-un euros"));
        }
        TBankConvNumToLetter again(*f.ctx);
        QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("Check_Recommended"))->isChecked());
        // With the recommended spelling on, "Un million d'euros" still takes no hyphen.
        QCOMPARE(lettersFor(again, QStringLiteral("1000000")), QStringLiteral("Un million d'euros"));
    }

    // The Tools menu opens the converter even with no folder open.
    void fromMenu() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.refreshState();
        QAction* a = form.action(QStringLiteral("Popup_Tools_Words"));
        QVERIFY(a->isEnabled());
        QString title;
        // The handler is set before the trigger and closes the dialog with accept. The title is
        // compared once the trigger has returned, and would still be empty if no window had
        // opened.
        whenModal([&title](QWidget* w) {
            title = w->windowTitle();
            static_cast<QDialog*>(w)->accept();
        });
        a->trigger();
        QCOMPARE(title, QStringLiteral("Conversion de chiffres en lettres"));
    }
};

CARTOVANEL_TEST(ConvNumToLetterTest)
#include "ConvNumToLetterTest.moc"
