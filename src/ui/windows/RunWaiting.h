// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Database.h"
#include "ui/windows/TWait.h"
#include "ui/windows/WindowContext.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// What a long routine is told as it goes: the task under way (empty: unchanged) and the gauge.
using WaitProgress = std::function<void(const QString& task, int done, int total)>;

// Runs a long database routine behind the wait window, with the main window disabled and the hourglass
// shown; everything is put back however the routine ends. Returns the failure (its French text, and the
// technical words as its detail for the "Détails" part of the error box, also written to the trace),
// nothing on success. Form is the main window (context(), setBusy()), as a widget or through its
// CommandHost (widget()).
template <class Form>
std::optional<AppError> runWaiting(Form& form, const QString& task,
                                   const std::function<void(const WaitProgress&)>& body) {
    QWidget* parent = nullptr;
    if constexpr (std::is_base_of_v<QWidget, Form>) {
        parent = &form;
    } else {
        parent = form.widget();
    }
    TWait wait(parent, task, QStringLiteral("Quelques instants, SVP ..."), 1);
    wait.show();
    form.setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<AppError> failure;
    try {
        body([&wait, &form](const QString& t, int done, int total) {
            // The wait window runs pending events as it redraws. While a restore or a compaction has
            // the connection closed to swap the file, none may run: a timer or a queued call reading
            // the database then would fail the whole command. The gauge catches up once it is open.
            if (!form.context().db.isOpen()) {
                return;
            }
            if (!t.isEmpty()) {
                wait.setTask(t);
            }
            wait.setProgress(done, total);
        });
    } catch (const AppError& e) {
        failure.emplace(e.text().isEmpty() ? QStringLiteral("L'opération sur la base de données a échoué.")
                                           : e.text(),
                        e.detail());
        if (!e.detail().isEmpty()) {
            form.context().log.trace(task + QStringLiteral(" : ") + e.detail());
        }
    } catch (const std::exception& e) {
        failure.emplace(QString::fromLocal8Bit(e.what()));
    }
    QApplication::restoreOverrideCursor();
    wait.close();
    form.setBusy(false);
    return failure;
}
