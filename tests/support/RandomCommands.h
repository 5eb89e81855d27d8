// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"

#include <QDate>
#include <QRandomGenerator>
#include <QtGlobal>

#include <cmath>

// The pieces the random-command tests draw their commands from: how many commands a run makes
// (CARTOVANEL_RANDOM_COMMANDS, else `standard`), its seed, written out so that a failure can be
// replayed, and the operation, amount and day of a command, drawn in that run's order.
namespace randomcommands {

inline int count(int standard) {
    const int asked = qEnvironmentVariableIntValue("CARTOVANEL_RANDOM_COMMANDS");
    return asked > 0 ? asked : standard;
}

inline quint32 seed() {
    const quint32 s = QRandomGenerator::global()->generate();
    qInfo("seed %u", s);
    return s;
}

struct Draw {
    QRandomGenerator& rnd;
    const Ledger& ledger;

    // One of the ledger's lines, -1 when it has none.
    qint64 someOperation() const {
        const auto& lines = ledger.lines();
        return lines.empty() ? -1 : lines[rnd.bounded(static_cast<quint32>(lines.size()))].Id;
    }
    double amount() const { return std::round((rnd.generateDouble() * 400 - 200) * 100) / 100; }
    QDate day() const { return QDate(2024, 1, 1).addDays(rnd.bounded(200)); }
};

// The commands both tests run alike: a new operation typed into an opened entry and saved, a line
// checked or unchecked, a line deleted, a transfer between the two accounts.
inline void saveNew(OperationEntry& e, const Draw& draw, int step) {
    e.setTitle(QStringLiteral("Op %1").arg(step));
    e.setDateText(draw.day().toString(QStringLiteral("dd/MM/yyyy")));
    e.setSignedAmount(draw.amount());
    e.setChecked(draw.rnd.bounded(2) == 0);
    e.save();
}

inline void toggleSome(Ledger& ledger, const Draw& draw) {
    if (const qint64 id = draw.someOperation(); id >= 0) {
        ledger.ToggleCheck(id);
    }
}

inline void deleteSome(Ledger& ledger, const Draw& draw) {
    if (const qint64 id = draw.someOperation(); id >= 0) {
        ledger.DeleteOperation(id);
    }
}

inline void transfer(Ledger& ledger, const Draw& draw, qint64 from, qint64 to) {
    const double a = std::abs(draw.amount()) + 1;
    TransferA2A(ledger, {from, draw.day(), QStringLiteral("Épargne"), {}, {}, a},
                {to, draw.day(), QStringLiteral("Épargne"), {}, {}, a});
}

} // namespace randomcommands
