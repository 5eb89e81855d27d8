// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <stdexcept>
#include <utility>

// The one base of the program's failures: a database or file failure, a report that cannot be made, an
// exchange file refused, another program's file refused. text() is the French sentence shown to the
// user; detail() keeps the driver's or the system's own words for the trace and the "Détails" part of
// the error box (never SQL). Windows show it through runGuarded; the command-line tools print text().
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text, QString detail = {})
        : std::runtime_error(text.toStdString()), text_(text), detail_(std::move(detail)) {}

    const QString& text() const { return text_; }
    const QString& detail() const { return detail_; }

private:
    QString text_;
    QString detail_;
};

// The user stopped a long command through its progress: nothing failed and nothing was written, so
// nothing is shown as an error.
class Cancellation : public AppError {
public:
    Cancellation() : AppError(QStringLiteral("Opération interrompue.")) {}
};
