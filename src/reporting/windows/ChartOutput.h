// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QImage>
#include <QString>

class QGraphicsView;
class QPagedPaintDevice;
class QWidget;

// What the chart windows do with a chart: a picture of it, a page of it, and the two commands that
// save the picture as PNG (in the data root's Stat/ folder by default) or print the page.
namespace ChartOutput {

// The view as drawn once its pending layout has run (axes, legend and title are laid out later than
// the series change that moved them).
QImage picture(QGraphicsView& view, const QSize& size);
// The view on one page, as wide as the page allows, under a caption when one is given (what the chart
// is drawn over: account, period, total; wrapped, or on the lines it breaks into, when wider than the
// page); false when the device cannot be painted on.
bool paint(QGraphicsView& view, QPagedPaintDevice& device, const QString& caption = {});

// A title as the name proposed for its file (the charts' pictures, the reports' PDF and CSV): without
// the characters a file name cannot hold, such as the "/" of a date; fallback when nothing is left.
QString fileNameOf(const QString& title, const QString& fallback);

// Asks where to save (the title as proposed name), writes the PNG whole or not at all, and tells the
// outcome. False when nothing was written.
bool savePng(WindowContext& ctx, QWidget* parent, const QString& title, const QImage& image);
bool writePng(WindowContext& ctx, QWidget* parent, const QString& path, const QImage& image);
// The print dialog, then the page; a failure is told.
void print(WindowContext& ctx, QWidget* parent, const QString& title, QGraphicsView& view,
           const QString& caption = {});

} // namespace ChartOutput
