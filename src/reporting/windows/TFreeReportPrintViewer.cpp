// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/TFreeReportPrintViewer.h"

#include "reporting/windows/ChartOutput.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!tip.isEmpty()) {
        b->setToolTip(tip);
    }
    return b;
}

// A screen at 100 % shows the page at its real size.
constexpr double screenDpi = 96;

} // namespace

TFreeReportPrintViewer::TFreeReportPrintViewer(WindowContext& ctx, QWidget* parent, ReportRenderer renderer,
                                               const QString& title)
    : QDialog(parent), ctx_(ctx), renderer_(std::move(renderer)), title_(title) {
    setObjectName(QStringLiteral("TFreeReportPrintViewer"));
    resizeWithin(this, 900, 700);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Btn_First = button(this, "Btn_First", QStringLiteral("|<"), QStringLiteral("Première page"));
    Btn_Prior = button(this, "Btn_Prior", QStringLiteral("<"), QStringLiteral("Page précédente"));
    Lab_Page = new QLabel(this);
    Lab_Page->setObjectName(QStringLiteral("Lab_Page"));
    Lab_Page->setMinimumWidth(110);
    Lab_Page->setAlignment(Qt::AlignCenter);
    Btn_Next = button(this, "Btn_Next", QStringLiteral(">"), QStringLiteral("Page suivante"));
    Btn_Last = button(this, "Btn_Last", QStringLiteral(">|"), QStringLiteral("Dernière page"));
    for (QPushButton* b : {Btn_First, Btn_Prior, Btn_Next, Btn_Last}) {
        b->setFixedWidth(40);
    }
    Ed_Zoom = new QComboBox(this);
    Ed_Zoom->setObjectName(QStringLiteral("Ed_Zoom"));
    for (int z : {50, 75, 100, 125, 150, 200}) {
        Ed_Zoom->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    }
    Ed_Zoom->setCurrentIndex(2);
    Btn_Print = button(this, "Btn_Print", QStringLiteral(" &Imprimer"));
    Btn_Pdf = button(this, "Btn_Pdf", QStringLiteral("&Exporter en PDF"));
    Btn_Csv = button(this, "Btn_Csv", QStringLiteral(" &CSV"), QStringLiteral("Enregistrer les chiffres pour un tableur"));
    Btn_Csv->setVisible(false);
    bar->addWidget(Btn_First);
    bar->addWidget(Btn_Prior);
    bar->addWidget(Lab_Page);
    bar->addWidget(Btn_Next);
    bar->addWidget(Btn_Last);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(Ed_Zoom);
    bar->addSpacing(12);
    bar->addWidget(Btn_Print);
    bar->addWidget(Btn_Pdf);
    bar->addWidget(Btn_Csv);
    Btn_Close = addCloseButton(bar, this);
    v->addLayout(bar);

    Pan_Preview = new QScrollArea(this);
    Pan_Preview->setObjectName(QStringLiteral("Pan_Preview"));
    Pan_Preview->setAlignment(Qt::AlignHCenter);
    Pan_Preview->setBackgroundRole(QPalette::Dark);
    Img_Page = new QLabel;
    Img_Page->setObjectName(QStringLiteral("Img_Page"));
    Pan_Preview->setWidget(Img_Page);
    v->addWidget(Pan_Preview, 1);

    connect(Btn_First, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_FirstClick);
    connect(Btn_Prior, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_PriorClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_NextClick);
    connect(Btn_Last, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_LastClick);
    connect(Btn_Print, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_PrintClick);
    connect(Btn_Pdf, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_PdfClick);
    connect(Btn_Csv, &QPushButton::clicked, this, &TFreeReportPrintViewer::Btn_CsvClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Ed_Zoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(Ed_Zoom->itemData(i).toDouble()); });
    prepareWindow(ctx_, this, QStringLiteral("  ") + (title.isEmpty() ? QStringLiteral("Aperçu") : title),
                  true);
    redraw();
}

void TFreeReportPrintViewer::showPage(int page) {
    page_ = std::clamp(page, 0, std::max(0, renderer_.pageCount() - 1));
    redraw();
}

void TFreeReportPrintViewer::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    redraw();
}

void TFreeReportPrintViewer::redraw() {
    const int pages = renderer_.pageCount();
    Lab_Page->setText(QStringLiteral("Page %1 / %2").arg(page_ + 1).arg(pages));
    Btn_First->setEnabled(page_ > 0);
    Btn_Prior->setEnabled(page_ > 0);
    Btn_Next->setEnabled(page_ + 1 < pages);
    Btn_Last->setEnabled(page_ + 1 < pages);
    const double dpr = devicePixelRatioF();
    QImage img = renderer_.pageImage(page_, screenDpi * zoom_ * dpr);
    img.setDevicePixelRatio(dpr);
    Img_Page->setPixmap(QPixmap::fromImage(img));
    Img_Page->resize(img.size() / dpr);
}

void TFreeReportPrintViewer::Btn_PrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title_);
    printer.setPageLayout(QPageLayout(QPageSize(renderer_.layout().pageSize), renderer_.layout().orientation,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setFromTo(1, renderer_.pageCount());
    if (!ctx_.dialogs.choosePrinter(this, printer)) {
        return;
    }
    QPainter p;
    if (!p.begin(&printer)) {
        ctx_.dialogs.error(this, QStringLiteral("L'impression n'a pas pu commencer."));
        return;
    }
    // The page is drawn from the paper's corner, whatever margins the printer keeps.
    const double k = printer.resolution() / 25.4;
    int first = 0, last = renderer_.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.newPage();
        }
        renderer_.paintPage(p, i, k);
    }
    p.end();
}

QString TFreeReportPrintViewer::askTarget(const QString& caption, const QString& extension,
                                         const QString& filter) {
    const QString name = ChartOutput::fileNameOf(title_, QStringLiteral("etat"));
    const QString path = ctx_.dialogs.saveFile(this, caption, ctx_.paths.exportDir() + name +
                                                                  QLatin1Char('.') + extension, filter);
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + extension;
}

void TFreeReportPrintViewer::cannotWrite(const QString& path) {
    ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral("."));
}

void TFreeReportPrintViewer::Btn_PdfClick() {
    const QString path =
        askTarget(QStringLiteral("Exporter en PDF"), QStringLiteral("pdf"), QStringLiteral("Document PDF (*.pdf)"));
    if (!path.isEmpty() && !renderer_.writePdf(path)) {
        cannotWrite(path);
    }
}

void TFreeReportPrintViewer::setCsvWriter(std::function<bool(const QString&)> writer) {
    csvWriter_ = std::move(writer);
    Btn_Csv->setVisible(static_cast<bool>(csvWriter_));
}

void TFreeReportPrintViewer::Btn_CsvClick() {
    if (!csvWriter_) {
        return;
    }
    const QString path = askTarget(QStringLiteral("Enregistrer au format CSV"), QStringLiteral("csv"),
                                   QStringLiteral("Fichier CSV (*.csv)"));
    if (!path.isEmpty() && !csvWriter_(path)) {
        cannotWrite(path);
    }
}
