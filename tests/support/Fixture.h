// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Core.h"

#include <QTemporaryDir>

#include <memory>

// A fresh data root with its database opened and the three data modules created.
struct Fixture {
    Fixture();
    ~Fixture();

    QTemporaryDir dir;
    std::unique_ptr<Core> core;
    // The core's clock: it reads the time the fixture was made until a test sets it.
    FixedClock* clock = nullptr;

    QString root() const { return core->paths.root; }
    TDataModule1& dm1() const { return *core->dm1; }
    TDataModuleBank& bank() const { return *core->bank; }
    TDataModuleObject& obj() const { return *core->obj; }
    Database& db() const { return core->db; }
    Session& session() const { return core->session; }

    // A folder row and, optionally, made current.
    qint64 addFolder(const QString& name, bool makeCurrent = true, const QString& password = {});
    // Counts rows of a table (with an optional condition and binds).
    qint64 count(const QString& table, const QString& where = {}, const QVariantList& binds = {}) const;
};
