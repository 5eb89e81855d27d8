// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/Dialogs.h"

#include "ui/TextLookup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Answers the program's questions with modal Qt dialogs and hands the result back as a plain
// value. Message texts and the tick list's label go through textLookup, while window titles,
// button labels, file filters and input labels are shown as given. Message boxes take the
// application's display name as their title. A cancelled dialog comes back as nullopt, an empty
// path, false or -1, depending on the return type. Notifications are the exception: they go out
// over D-Bus and nothing waits for them.
QString caption() { return QApplication::applicationDisplayName(); }

} // namespace

void DesktopDialogs::information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, caption(), textLookup(text));
}

void DesktopDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, caption(), textLookup(text));
}

void DesktopDialogs::error(QWidget* parent, const QString& text, const QString& details) {
    // Details made only of blanks count as none, so the plain two-argument box is shown without an
    // empty details part.
    if (details.trimmed().isEmpty()) {
        error(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption(), textLookup(text), QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

bool DesktopDialogs::confirm(QWidget* parent, const QString& text) {
    // No is the default button, so a hasty Enter does not confirm. Anything but a press on Yes
    // gives false.
    return QMessageBox::question(parent, caption(), textLookup(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int DesktopDialogs::ask(QWidget* parent, const QString& text, const QStringList& buttons, int escapeButton) {
    QMessageBox box(QMessageBox::Question, caption(), textLookup(text), QMessageBox::NoButton, parent);
    QList<QPushButton*> made;
    for (const QString& b : buttons) {
        // The box owns the buttons; made only keeps them in the order of the given labels, so that
        // a position in it is the index to return.
        made << box.addButton(b, QMessageBox::ActionRole);
    }
    if (!made.isEmpty()) {
        box.setDefaultButton(made.front());
    }
    // An index outside the list, such as -1, sets no escape button and leaves Escape to
    // QMessageBox's own rules.
    if (escapeButton >= 0 && escapeButton < made.size()) {
        box.setEscapeButton(made.at(escapeButton));
    }
    box.exec();
    // With three labels, pressing the second returns 1. A clicked button that is null or not in
    // made is not found, which gives -1.
    return static_cast<int>(made.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

std::optional<QList<bool>> DesktopDialogs::chooseItems(QWidget* parent, const QString& title, const QString& label,
                                                       const QStringList& items) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(textLookup(label), &dialog);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("List_Items"));
    for (const QString& text : items) {
        // Passing list as the parent appends the item and gives the list ownership, so row i stays
        // items[i].
        auto* it = new QListWidgetItem(text, list);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        it->setCheckState(Qt::Checked);
    }
    // As wide as the longest item and as tall as the items, up to twelve of them; beyond, it scrolls.
    const int frame = 2 * list->frameWidth();
    // Measured after the items are in, since the hint comes from their texts. A hint of 300 with a
    // frame width of 1 gives 300 + 2 + 24 = 326; 720 is the upper limit for this minimum.
    list->setMinimumWidth(std::min(720, list->sizeHintForColumn(0) + frame + 24));
    // Two items still get the height of three rows, and twenty get twelve.
    const int rows = std::clamp(static_cast<int>(items.size()), 3, 12);
    // With no items there is no row to measure and the hint is negative; the floor of 1 keeps the
    // height positive. Twelve rows of 18 with a frame of 2 make 218.
    list->setFixedHeight(rows * std::max(1, list->sizeHintForRow(0)) + frame);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The keyboard ticks from the first item on: Space turns the current one, the arrows move.
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The ticks are read while dialog, and so its list, still exists. Accepting an empty list
    // returns an empty result, which differs from the nullopt of a cancel.
    QList<bool> ticked;
    for (int i = 0; i < list->count(); ++i) {
        ticked << (list->item(i)->checkState() == Qt::Checked);
    }
    return ticked;
}

QString DesktopDialogs::openFile(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
    // Taking the preset also clears it, so it answers one call only and the next one shows the
    // dialog. Title, folder and filter play no part in a preset answer.
    if (QString handed = takePresetOpenFile(); !handed.isEmpty()) {
        return handed;
    }
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString DesktopDialogs::saveFile(QWidget* parent, const QString& title, const QString& proposedPath,
                                 const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, proposedPath, filter);
}

std::optional<QString> DesktopDialogs::askText(QWidget* parent, const QString& title, const QString& label,
                                               const QString& initial) {
    // The returned text is empty both on cancel and when the user accepts an empty field; only ok
    // tells the two apart.
    bool ok = false;
    const QString v = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

std::optional<QString> DesktopDialogs::askSecret(QWidget* parent, const QString& title, const QString& label) {
    bool ok = false;
    // Password mode masks the typing, and the field starts empty. An accepted empty secret is
    // returned as an empty string, not as nullopt.
    const QString v = QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

bool DesktopDialogs::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DesktopDialogs::notify(const QString& summary, const QStringList& lines) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the notification is dropped silently; callers get no sign of it.
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The servers read the body as simple markup: a title typed by the user is text, never markup.
    QStringList body;
    for (const QString& l : lines) {
        body << l.toHtmlEscaped();
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("fr.cartovanel.Cartovanel")}};
    // The order and the types of these arguments form the signature the service expects, hence the
    // explicit uint and int. 0 asks for a new notification instead of replacing an earlier one,
    // the empty list offers no actions, and -1 leaves the display time to the server.
    m << QStringLiteral("Cartovanel") << uint(0) << QStringLiteral("fr.cartovanel.Cartovanel") << summary
      << body.join(QLatin1Char('\n')) << QStringList() << hints << int(-1);
    // Not waited for: a desktop without the service answers with an error nobody needs to see.
    bus.call(m, QDBus::NoBlock);
}

bool DesktopDialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    // The dialog works directly on the caller's printer, so an accepted choice is already in it
    // when this returns true.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
