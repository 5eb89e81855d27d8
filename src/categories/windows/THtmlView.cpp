// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/THtmlView.h"

#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Copies a file over whatever has its name.
bool copyOver(const QString& from, const QString& to) {
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath()) {
        return true;
    }
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

THtmlView::THtmlView(WindowContext& ctx, QWidget* parent, const QString& pagePath, const QString& title)
    : QDialog(parent), ctx_(ctx), pagePath_(pagePath), title_(title) {
    setObjectName(QStringLiteral("THtmlView"));
    resizeWithin(this, 900, 600);
    auto* v = new QVBoxLayout(this);
    Html_View = new QTextBrowser(this);
    Html_View->setObjectName(QStringLiteral("Html_View"));
    Html_View->setOpenLinks(false);
    Html_View->setSearchPaths({QFileInfo(pagePath).absolutePath()});
    Html_View->setSource(QUrl::fromLocalFile(pagePath), QTextDocument::HtmlResource);
    v->addWidget(Html_View, 1);

    auto* row = new QHBoxLayout;
    Btn_Print = button(this, "Btn_Print", QStringLiteral(" &Imprimer"));
    Btn_Pdf = button(this, "Btn_Pdf", QStringLiteral(" P&DF"));
    Btn_Pdf->setToolTip(QStringLiteral("Enregistrer la page au format PDF"));
    Btn_Csv = button(this, "Btn_Csv", QStringLiteral(" &CSV"));
    Btn_Csv->setToolTip(QStringLiteral("Enregistrer les chiffres pour un tableur"));
    Btn_Csv->setVisible(false);
    Btn_Maximize = button(this, "Btn_Maximize", QStringLiteral("Agrandir"));
    Btn_Save = button(this, "Btn_Save", QStringLiteral("Enregistrer la page html sous ..."));
    row->addWidget(Btn_Print);
    row->addWidget(Btn_Pdf);
    row->addWidget(Btn_Csv);
    row->addWidget(Btn_Save);
    row->addWidget(Btn_Maximize);
    Btn_Close = addCloseButton(row, this);
    v->addLayout(row);

    connect(Btn_Print, &QPushButton::clicked, this, &THtmlView::Btn_PrintClick);
    connect(Btn_Pdf, &QPushButton::clicked, this, &THtmlView::Btn_PdfClick);
    connect(Btn_Csv, &QPushButton::clicked, this, &THtmlView::Btn_CsvClick);
    connect(Btn_Maximize, &QPushButton::clicked, this, &THtmlView::Btn_MaximizeClick);
    connect(Btn_Save, &QPushButton::clicked, this, &THtmlView::Btn_SaveClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    prepareWindow(ctx_, this, QStringLiteral("  ") + title, true);
}

void THtmlView::setCsvWriter(std::function<bool(const QString&)> writer) {
    csvWriter_ = std::move(writer);
    Btn_Csv->setVisible(static_cast<bool>(csvWriter_));
}

void THtmlView::Btn_PrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title_);
    if (ctx_.dialogs.choosePrinter(this, printer)) {
        Html_View->document()->print(&printer);
    }
}

bool THtmlView::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title_);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Html_View->document()->print(&printer);
    return QFileInfo(path).size() > 0;
}

void THtmlView::Btn_PdfClick() {
    const QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Enregistrer au format PDF"),
                                               ctx_.paths.exportDir() + title_ + QStringLiteral(".pdf"),
                                               QStringLiteral("Document PDF (*.pdf)"));
    if (!path.isEmpty() && !printToPdf(path)) {
        ctx_.dialogs.error(this,
                           QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral("."));
    }
}

void THtmlView::Btn_CsvClick() {
    if (!csvWriter_) {
        return;
    }
    const QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Enregistrer au format CSV"),
                                               ctx_.paths.exportDir() + title_ + QStringLiteral(".csv"),
                                               QStringLiteral("Fichier CSV (*.csv)"));
    if (!path.isEmpty() && !csvWriter_(path)) {
        ctx_.dialogs.error(this,
                           QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral("."));
    }
}

void THtmlView::Btn_MaximizeClick() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
    updateMaximizeCaption();
}

void THtmlView::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        updateMaximizeCaption();
    }
}

void THtmlView::updateMaximizeCaption() {
    Btn_Maximize->setText(isMaximized() ? QStringLiteral("Réduire") : QStringLiteral("Agrandir"));
}

void THtmlView::Btn_SaveClick() {
    QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Enregistrer la page html sous ..."),
                                         ctx_.paths.exportDir() + QStringLiteral("index.htm"),
                                         QStringLiteral("Page web (*.htm *.html)"));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".htm");
    }
    // The page names its pictures by their bare names: they go beside it.
    bool ok = copyOver(pagePath_, path);
    const QDir source = QFileInfo(pagePath_).absoluteDir();
    const QDir target = QFileInfo(path).absoluteDir();
    const QStringList pictures =
        source.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                          QStringLiteral("*.gif"), QStringLiteral("*.bmp"), QStringLiteral("*.svg")},
                         QDir::Files);
    for (const QString& name : pictures) {
        ok = copyOver(source.filePath(name), target.filePath(name)) && ok;
    }
    if (!ok) {
        ctx_.dialogs.error(this,
                           QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral("."));
    }
}
