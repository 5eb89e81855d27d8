// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace Loan {
struct Table;
}
class QPagedPaintDevice;

// Draws an amortisation table on paged paper (a printer or a PDF file): the terms and totals at the
// top of the first page, the months in columns with their header repeated on every page, and the page
// number at the foot. currency: the symbol after each amount. false when the device cannot be painted
// on (a file that cannot be written).
bool paintLoanTable(QPagedPaintDevice& device, const Loan::Table& table, const QString& currency);
