// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTextBrowser;

// Shows a generated page of Html/Temp (a dashboard), prints it, saves it as PDF, saves the page with
// the pictures beside it, and, when the caller gives a way, saves its figures as CSV.
class THtmlView : public QDialog {
    Q_OBJECT
public:
    THtmlView(WindowContext& ctx, QWidget* parent, const QString& pagePath, const QString& title);

    // Writes the page's figures as CSV to a path; shows the "CSV" button.
    void setCsvWriter(std::function<bool(const QString& path)> writer);
    QTextBrowser* browser() const { return Html_View; }

    void Btn_PrintClick();
    void Btn_PdfClick();
    void Btn_CsvClick();
    void Btn_MaximizeClick();
    void Btn_SaveClick();
    // Prints the page into a PDF file; false when it could not be written.
    bool printToPdf(const QString& path);

protected:
    void changeEvent(QEvent* e) override;

private:
    void updateMaximizeCaption();

    WindowContext& ctx_;
    QString pagePath_;
    QString title_;
    std::function<bool(const QString&)> csvWriter_;
    QTextBrowser* Html_View = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Pdf = nullptr;
    QPushButton* Btn_Csv = nullptr;
    QPushButton* Btn_Maximize = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Close = nullptr;
};
