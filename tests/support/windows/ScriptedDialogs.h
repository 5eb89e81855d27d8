// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/Dialogs.h"

#include <QQueue>
#include <QStringList>

// Answers the program's dialogs from queues and records what was said. A confirmation with no queued
// answer is answered No; a file dialog with none is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct Said {
        QString kind; // "information", "error", "confirm", "ask", "choose", "openFile", "saveFile", "askText",
                      // "askSecret", "openUrl", "print", "notify"
        QString text;
        QString details; // the "Détails" part of an error box
    };

    QQueue<bool> confirmAnswers;
    // The index of the button pressed in a question with buttons of its own; with none queued the box
    // is closed without an answer (-1).
    QQueue<int> askAnswers;
    // The ticks of a list to choose from; with none queued it is cancelled.
    QQueue<QList<bool>> chooseAnswers;
    // The items of the last list to choose from.
    QStringList lastChoiceItems;
    QQueue<QString> fileAnswers;
    QQueue<std::optional<QString>> textAnswers;
    // A secret asked for with none queued is cancelled.
    QQueue<std::optional<QString>> secretAnswers;
    // A print dialog answered with a path prints to that PDF file; with none it is cancelled.
    QQueue<QString> printAnswers;
    QList<Said> said;
    QList<QUrl> openedUrls;
    // False: a desktop without a browser, where opening a page does nothing.
    bool urlsOpen = true;

    void information(QWidget*, const QString& text) override;
    void error(QWidget*, const QString& text) override;
    void error(QWidget*, const QString& text, const QString& details) override;
    bool confirm(QWidget*, const QString& text) override;
    int ask(QWidget*, const QString& text, const QStringList& buttons, int escapeButton) override;
    std::optional<QList<bool>> chooseItems(QWidget*, const QString& title, const QString& label,
                                           const QStringList& items) override;
    QString openFile(QWidget*, const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(QWidget*, const QString& title, const QString& proposedPath, const QString& filter) override;
    std::optional<QString> askText(QWidget*, const QString& title, const QString& label,
                                   const QString& initial) override;
    std::optional<QString> askSecret(QWidget*, const QString& title, const QString& label) override;
    bool openUrl(const QUrl& url) override;
    bool choosePrinter(QWidget*, QPrinter& printer) override;
    // Recorded as "notify": the summary, then each line on a line of its own.
    void notify(const QString& summary, const QStringList& lines) override;

    // Texts said of one kind, in order.
    QStringList texts(const QString& kind) const;
    QString last(const QString& kind) const;
    void clear() { said.clear(); }
    // What the last save dialog proposed.
    QString lastProposedPath;
};
