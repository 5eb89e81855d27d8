// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/ReportRenderer.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The preview of a report: its pages one at a time, with page navigation, zoom, printing and the
// export into a PDF file.
class TFreeReportPrintViewer : public QDialog {
    Q_OBJECT
public:
    TFreeReportPrintViewer(WindowContext& ctx, QWidget* parent, ReportRenderer renderer, const QString& title);

    // Writes the report's figures as CSV to a path; shows the "CSV" button.
    void setCsvWriter(std::function<bool(const QString& path)> writer);

    const ReportRenderer& renderer() const { return renderer_; }
    int page() const { return page_; }
    double zoom() const { return zoom_; }
    void showPage(int page);
    void setZoom(double zoom);

    void Btn_FirstClick() { showPage(0); }
    void Btn_PriorClick() { showPage(page_ - 1); }
    void Btn_NextClick() { showPage(page_ + 1); }
    void Btn_LastClick() { showPage(renderer_.pageCount() - 1); }
    void Btn_PrintClick();
    void Btn_PdfClick();
    void Btn_CsvClick();

private:
    void redraw();
    // Asks where to write, proposing the title in the Export folder; the extension is added to a name
    // typed without one. Empty when the user cancelled.
    QString askTarget(const QString& caption, const QString& extension, const QString& filter);
    void cannotWrite(const QString& path);

    WindowContext& ctx_;
    ReportRenderer renderer_;
    QString title_;
    std::function<bool(const QString&)> csvWriter_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* Pan_Preview = nullptr;
    QLabel* Img_Page = nullptr;
    QLabel* Lab_Page = nullptr;
    QComboBox* Ed_Zoom = nullptr;
    QPushButton* Btn_First = nullptr;
    QPushButton* Btn_Prior = nullptr;
    QPushButton* Btn_Next = nullptr;
    QPushButton* Btn_Last = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Pdf = nullptr;
    QPushButton* Btn_Csv = nullptr;
    QPushButton* Btn_Close = nullptr;
};
