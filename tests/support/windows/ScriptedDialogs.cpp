// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/windows/ScriptedDialogs.h"

#include "ui/TextLookup.h"

#include <QPrinter>

void ScriptedDialogs::information(QWidget*, const QString& text) { said.append({"information", textLookup(text), {}}); }

void ScriptedDialogs::error(QWidget*, const QString& text) { said.append({"error", textLookup(text), {}}); }

void ScriptedDialogs::error(QWidget*, const QString& text, const QString& details) {
    said.append({"error", textLookup(text), details});
}

bool ScriptedDialogs::confirm(QWidget*, const QString& text) {
    said.append({"confirm", textLookup(text), {}});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

int ScriptedDialogs::ask(QWidget*, const QString& text, const QStringList&, int) {
    said.append({"ask", textLookup(text), {}});
    return askAnswers.isEmpty() ? -1 : askAnswers.dequeue();
}

std::optional<QList<bool>> ScriptedDialogs::chooseItems(QWidget*, const QString& title, const QString&,
                                                        const QStringList& items) {
    said.append({"choose", title, {}});
    lastChoiceItems = items;
    if (chooseAnswers.isEmpty()) {
        return std::nullopt;
    }
    return chooseAnswers.dequeue();
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString&, const QString&) {
    said.append({"openFile", title, {}});
    if (QString handed = takePresetOpenFile(); !handed.isEmpty()) {
        return handed;
    }
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& proposedPath, const QString&) {
    said.append({"saveFile", title, {}});
    lastProposedPath = proposedPath;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::askText(QWidget*, const QString& title, const QString&, const QString&) {
    said.append({"askText", title, {}});
    return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::askSecret(QWidget*, const QString&, const QString& label) {
    said.append({"askSecret", label, {}});
    return secretAnswers.isEmpty() ? std::nullopt : secretAnswers.dequeue();
}

void ScriptedDialogs::notify(const QString& summary, const QStringList& lines) {
    said.append({"notify", (QStringList{summary} + lines).join(QLatin1Char('\n')), {}});
}

bool ScriptedDialogs::openUrl(const QUrl& url) {
    said.append({"openUrl", url.toString(), {}});
    if (!urlsOpen) {
        return false;
    }
    openedUrls.append(url);
    return true;
}

QStringList ScriptedDialogs::texts(const QString& kind) const {
    QStringList out;
    for (const Said& s : said) {
        if (s.kind == kind) {
            out << s.text;
        }
    }
    return out;
}

QString ScriptedDialogs::last(const QString& kind) const {
    const QStringList t = texts(kind);
    return t.isEmpty() ? QString() : t.last();
}

bool ScriptedDialogs::choosePrinter(QWidget*, QPrinter& printer) {
    said.append({"print", printer.docName(), {}});
    if (printAnswers.isEmpty()) {
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printAnswers.dequeue());
    return true;
}
