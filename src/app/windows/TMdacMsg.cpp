// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMdacMsg.h"

#include "ui/windows/PrepareWindow.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Builds a dialog that shows a local HTML page, or a built-in message when that page does not
// exist, above a button that closes it.
TMdacMsg::TMdacMsg(const QString& pagePath, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMdacMsg"));
    auto* lay = new QVBoxLayout(this);
    auto* page = new QTextBrowser(this);
    page->setObjectName(QStringLiteral("Browser"));
    // Links to outside addresses open in the desktop's browser; without this the page view would
    // try to load them itself.
    page->setOpenExternalLinks(true);
    if (QFile::exists(pagePath)) {
        page->setSource(QUrl::fromLocalFile(pagePath));
    } else {
        // This text is compiled in, so the dialog still says what is wrong when the page file is
        // absent.
        page->setHtml(QStringLiteral("<p>La bibliothèque SQLite installée est trop ancienne (3.35 au moins est "
                                     "nécessaire).</p>"));
    }
    auto* close = new QPushButton(QStringLiteral(" &Fermer"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(page, 1);
    lay->addWidget(close, 0, Qt::AlignRight);
    resize(520, 360);
    prepareWindow(this, QStringLiteral(" Information"));
}
