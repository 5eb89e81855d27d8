// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/Pickers.h"

#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/PrepareWindow.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A frameless pop-up placed under its anchor; Escape or a click outside dismisses it.
// It stays inside the available area of the anchor's screen: moved left at the right edge, and opened
// above the anchor when there is no room under it.
class Popup : public QDialog {
public:
    explicit Popup(QWidget* anchor) : QDialog(anchor, Qt::Popup), anchor_(anchor) {
        setObjectName(QStringLiteral("Popup_Picker"));
        if (anchor) {
            move(anchor->mapToGlobal(QPoint(0, anchor->height())));
        }
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        if (anchor_) {
            setGeometry(placedUnder(anchor_, size()));
        }
    }

private:
    QWidget* anchor_;
};

} // namespace

QRect placedUnder(const QWidget* anchor, QSize size) {
    const QPoint under = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QScreen* screen = anchor->screen();
    if (!screen) {
        return QRect(under, size);
    }
    const QRect area = screen->availableGeometry();
    size = size.boundedTo(area.size());
    QPoint at = under;
    if (at.y() + size.height() > area.bottom() + 1) {
        const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - size.height();
        at.setY(above >= area.top() ? above : area.bottom() + 1 - size.height());
    }
    at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - size.width()));
    at.setY(std::max(at.y(), area.top()));
    return QRect(at, size);
}

namespace {

int runList(QWidget* anchor, const QStringList& items, int current) {
    Popup popup(anchor);
    auto* lay = new QVBoxLayout(&popup);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(&popup);
    list->setObjectName(QStringLiteral("List_Items"));
    list->addItems(items);
    list->setCurrentRow(current < 0 ? 0 : current);
    lay->addWidget(list);
    int chosen = -1;
    auto choose = [&](QListWidgetItem* it) {
        chosen = list->row(it);
        popup.accept();
    };
    QObject::connect(list, &QListWidget::itemActivated, &popup, choose);
    QObject::connect(list, &QListWidget::itemClicked, &popup, choose);
    const int w = anchor ? std::max(anchor->width(), 180) : 220;
    popup.resize(w, std::min(300, 24 + 20 * static_cast<int>(items.size())));
    if (popup.exec() != QDialog::Accepted) {
        return -1;
    }
    return chosen;
}

} // namespace

std::optional<QString> pickFromList(QWidget* anchor, const QStringList& items) {
    QStringList all{QString()};
    all << items;
    const int i = runList(anchor, all, 0);
    if (i < 0) {
        return std::nullopt;
    }
    return all[i];
}

int pickAccount(QWidget* anchor, const QStringList& titles) { return runList(anchor, titles, 0); }

std::optional<QDate> pickDate(QWidget* anchor, const QDate& initial) {
    Popup popup(anchor);
    auto* lay = new QVBoxLayout(&popup);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* cal = new QCalendarWidget(&popup);
    cal->setObjectName(QStringLiteral("Calendar"));
    cal->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    lay->addWidget(cal);
    std::optional<QDate> picked;
    QObject::connect(cal, &QCalendarWidget::activated, &popup, [&](const QDate& d) {
        picked = d;
        popup.accept();
    });
    QObject::connect(cal, &QCalendarWidget::clicked, &popup, [&](const QDate& d) {
        picked = d;
        popup.accept();
    });
    popup.adjustSize();
    if (popup.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return picked;
}

bool pickDateInto(QLineEdit* field) {
    const std::optional<QDate> d = pickDate(field, Format::parseDate(field->text()));
    if (d) {
        field->setText(Format::date(*d));
    }
    return d.has_value();
}

void makeDateField(QLineEdit* field) {
    field->setInputMask(QStringLiteral("99/99/9999;_"));
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
}

QToolButton* calendarButton(QWidget* parent, const QString& name, QLineEdit* field) {
    QToolButton* b = fieldButton(parent, name, QStringLiteral("…"), QStringLiteral("Calendrier"));
    QObject::connect(b, &QToolButton::clicked, field, [field] {
        pickDateInto(field);
        field->setFocus();
    });
    return b;
}

bool editList(QWidget* parent, const QString& title, QStringList& items) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TListEditor"));
    auto* lay = new QVBoxLayout(&d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("Memo_List"));
    memo->setPlainText(items.join('\n'));
    lay->addWidget(memo);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    addOkCancelButtons(buttons, &d, EnterKey::PressesOk, ok, cancel);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    lay->addLayout(buttons);
    d.resize(360, 320);
    prepareWindow(&d, QStringLiteral(" ") + title);
    if (d.exec() != QDialog::Accepted) {
        return false;
    }
    QStringList out = memo->toPlainText().split('\n');
    while (!out.isEmpty() && out.last().trimmed().isEmpty()) {
        out.removeLast();
    }
    items = out;
    return true;
}
