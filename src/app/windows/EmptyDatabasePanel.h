// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

class CommandHost;
class QBoxLayout;
class QPushButton;

// What the ledger's grid area shows while the database has no folder at all: a word of welcome and
// the two ways to begin, a folder of one's own or the demonstration folder.
class EmptyDatabasePanel : public QFrame {
    Q_OBJECT
public:
    EmptyDatabasePanel(CommandHost& host, QWidget* parent);

    void Btn_CreateFolderClick();
    void Btn_OpenDemonstrationClick();

    QPushButton* Btn_CreateFolder = nullptr;
    QPushButton* Btn_OpenDemonstration = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CommandHost& host_;
    QBoxLayout* buttons_ = nullptr;
};
