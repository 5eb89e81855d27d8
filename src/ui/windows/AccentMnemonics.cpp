// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/AccentMnemonics.h"

#include "data/TextFold.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The character after the text's single '&' ("&&" is a plain ampersand); empty when there is none.
QString mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.mid(i + 1, 1);
        }
    }
    return {};
}

class PlainLetterMnemonics : public QObject {
public:
    explicit PlainLetterMnemonics(QMenu* menu) : QObject(menu), menu_(menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != menu_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier) || key->text().size() != 1 ||
            !key->text().at(0).isLetter()) {
            return false;
        }
        const QString typed = key->text();
        const QString folded = TextFold::fold(typed);
        QAction* found = nullptr;
        for (QAction* a : menu_->actions()) {
            if (a->isSeparator() || !a->isVisible()) {
                continue;
            }
            const QString m = mnemonicOf(a->text());
            if (m.compare(typed, Qt::CaseInsensitive) == 0) {
                return false; // the menu's own match
            }
            if (!found && !m.isEmpty() && TextFold::fold(m) == folded) {
                found = a;
            }
        }
        if (!found || !found->isEnabled()) {
            return false;
        }
        // Chosen as Enter chooses the active item: the menus close, then the item runs (or its
        // sub-menu opens).
        menu_->setActiveAction(found);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu_, &enter);
        return true;
    }

private:
    QMenu* menu_;
};

} // namespace

void acceptPlainLetterMnemonics(QMenu* menu) {
    menu->installEventFilter(new PlainLetterMnemonics(menu));
}
