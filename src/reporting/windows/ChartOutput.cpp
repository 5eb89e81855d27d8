// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/ChartOutput.h"

#include "ui/windows/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace ChartOutput {

namespace {

// Draws a chart's graphics view into an image or onto one page of a paint device, and carries out
// the save and print commands built on the two. Both drawing routes start with settle(), which
// delivers the posted events and then runs the event loop without user input, so that a layout
// queued by a change of series is done before the scene is read. Saving takes an image drawn
// beforehand and ends in writePng; printing lets the user set up the printer and then calls paint.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Each forbidden character becomes a space and simplified() then merges the runs, so "Solde
// 01/2026 : total" gives "Solde 01 2026 total". A title made only of such characters ends up empty
// and yields the fallback.
QString fileNameOf(const QString& title, const QString& fallback) {
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|«»]")), QStringLiteral(" "));
    name = name.simplified();
    return name.isEmpty() ? fallback : name;
}

QImage picture(QGraphicsView& view, const QSize& size) {
    settle();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    view.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), view.viewport()->rect());
    return image;
}

bool paint(QGraphicsView& view, QPagedPaintDevice& device, const QString& caption) {
    settle();
    QPainter p;
    if (!p.begin(&device)) {
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QRectF page = p.viewport();
    if (!caption.isEmpty()) {
        QFont f = view.font();
        // Sized from the page in device pixels, so the caption keeps its proportion at any
        // resolution: a page 4500 pixels high gives 100.
        f.setPixelSize(std::max(8, static_cast<int>(page.height() / 45)));
        p.setFont(f);
        // A caption wider than the page goes on over more lines rather than lose its end.
        const QRectF needed = p.boundingRect(QRectF(page.left(), page.top(), page.width(), page.height() / 3),
                                             Qt::AlignLeft | Qt::TextWordWrap, caption);
        const QRectF line(page.left(), page.top(), page.width(),
                          std::max(needed.height() + p.fontMetrics().height() * 0.6, p.fontMetrics().height() * 1.6));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
        page.setTop(line.bottom());
    }
    const QSizeF src = view.viewport()->size();
    // The smaller ratio keeps the proportions and fits both ways: a 1000 x 500 view on a 3000 x
    // 2000 page is scaled by 3, not 4. The floor of 1 avoids dividing by zero.
    const qreal scale = std::min(page.width() / std::max<qreal>(src.width(), 1),
                                 page.height() / std::max<qreal>(src.height(), 1));
    view.render(&p, QRectF(page.topLeft(), src * scale), view.viewport()->rect());
    return p.end();
}

bool writePng(WindowContext& ctx, QWidget* parent, const QString& path, const QImage& image) {
    QSaveFile file(path);
    // commit() is reached only once the whole image is encoded; before that, leaving the function
    // discards the temporary data and an existing file keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        ctx.dialogs.error(parent, QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
        return false;
    }
    return true;
}

bool savePng(WindowContext& ctx, QWidget* parent, const QString& title, const QImage& image) {
    const QString folder = ctx.paths.stat();
    QDir().mkpath(folder);
    // The name is appended without a separator, so the folder path has to end with one.
    const QString path = ctx.dialogs.saveFile(parent, QStringLiteral("Enregistrer le graphique"),
                                              folder + fileNameOf(title, QStringLiteral("Graphique")) +
                                                  QStringLiteral(".png"),
                                              QStringLiteral("Image PNG (*.png)"));
    if (path.isEmpty() || !writePng(ctx, parent, path, image)) {
        return false;
    }
    ctx.dialogs.information(parent, QStringLiteral("Le graphique a été enregistré dans %1").arg(path));
    return true;
}

void print(WindowContext& ctx, QWidget* parent, const QString& title, QGraphicsView& view,
           const QString& caption) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!ctx.dialogs.choosePrinter(parent, printer)) {
        return;
    }
    if (!paint(view, printer, caption)) {
        ctx.dialogs.error(parent, QStringLiteral("Impossible d'imprimer le graphique."));
    }
}

} // namespace ChartOutput
