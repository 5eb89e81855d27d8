// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QList>
#include <QtGlobal>
#include <QStringList>
#include <QUrl>

#include <optional>

class QPrinter;
class QWidget;

// Every message box, confirmation, file dialog and "open with the desktop" goes through this service,
// so that tests can answer them and read what was said. Texts pass through the text lookup.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
    // An error box whose technical words stay in a "Détails" part the user may open.
    virtual void error(QWidget* parent, const QString& text, const QString& details) {
        Q_UNUSED(details);
        error(parent, text);
    }
    // Yes/No; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // A question with buttons of its own (texts with their & mnemonics, the first one the default;
    // Escape and the title bar's close press escapeButton): the index of the one pressed, -1 when there
    // was no answer.
    virtual int ask(QWidget* parent, const QString& text, const QStringList& buttons, int escapeButton) {
        Q_UNUSED(parent);
        Q_UNUSED(text);
        Q_UNUSED(buttons);
        Q_UNUSED(escapeButton);
        return -1;
    }
    // A list of items to tick, all ticked at first: which are ticked when accepted (one flag per
    // item), nullopt when cancelled.
    virtual std::optional<QList<bool>> chooseItems(QWidget* parent, const QString& title, const QString& label,
                                                   const QStringList& items) {
        Q_UNUSED(parent);
        Q_UNUSED(title);
        Q_UNUSED(label);
        Q_UNUSED(items);
        return std::nullopt;
    }
    // Empty when cancelled. filter uses Qt's form: "Tout (*.jpg *.bmp);;JPEG (*.jpg)".
    virtual QString openFile(QWidget* parent, const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& proposedPath,
                             const QString& filter) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& initial) = 0;
    // A secret typed masked (a backup's passphrase); nullopt when cancelled.
    virtual std::optional<QString> askSecret(QWidget* parent, const QString& title, const QString& label) {
        Q_UNUSED(parent);
        Q_UNUSED(title);
        Q_UNUSED(label);
        return std::nullopt;
    }
    // Opens a URL or a file with the desktop's program; false when that failed.
    virtual bool openUrl(const QUrl& url) = 0;
    // The print dialog over printer: true when the user chose to print (printer then set as chosen).
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // A notification of the desktop, seen even when the window is not in front: a summary and its
    // lines. Nothing happens where the desktop shows none.
    virtual void notify(const QString& summary, const QStringList& lines) {
        (void)summary;
        (void)lines;
    }

    // The answer of the next file-opening dialog, given without showing it: a file the desktop handed
    // to the program goes to the command that opens such files, as if the user had chosen it there.
    void presetOpenFile(const QString& path) { presetOpenFile_ = path; }
    void clearPresetOpenFile() { presetOpenFile_.clear(); }

protected:
    // The preset answer, once; empty when there is none.
    QString takePresetOpenFile() {
        QString path;
        path.swap(presetOpenFile_);
        return path;
    }

private:
    QString presetOpenFile_;
};

// The real dialogs of the desktop.
class DesktopDialogs : public Dialogs {
public:
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text, const QString& details) override;
    bool confirm(QWidget* parent, const QString& text) override;
    int ask(QWidget* parent, const QString& text, const QStringList& buttons, int escapeButton) override;
    std::optional<QList<bool>> chooseItems(QWidget* parent, const QString& title, const QString& label,
                                           const QStringList& items) override;
    QString openFile(QWidget* parent, const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& proposedPath,
                     const QString& filter) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& initial) override;
    std::optional<QString> askSecret(QWidget* parent, const QString& title, const QString& label) override;
    bool openUrl(const QUrl& url) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    // Through the freedesktop notification service on the session bus.
    void notify(const QString& summary, const QStringList& lines) override;
};
