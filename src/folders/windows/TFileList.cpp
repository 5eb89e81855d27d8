// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/windows/TFileList.h"

#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFileList::TFileList(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFileList"));
    resize(340, 360);
    auto* lay = new QVBoxLayout(this);
    Tree_Global = new QTreeWidget(this);
    Tree_Global->setObjectName(QStringLiteral("Tree_Global"));
    Tree_Global->setHeaderHidden(true);
    Tree_Global->setColumnCount(1);
    Tree_Global->setRootIsDecorated(false);
    Tree_Global->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree_Global->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree_Global->installEventFilter(this);
    lay->addWidget(Tree_Global, 1);

    auto* buttons = new QHBoxLayout;
    // Enter is handled by the tree itself, so that it never reaches a default button as well.
    addOkCancelButtons(buttons, this, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    lay->addLayout(buttons);
    prepareWindow(ctx_, this, QStringLiteral("  Liste des dossiers"));

    runGuarded(ctx_.dialogs, this, [&] {
        for (const ProfileRow& p : ctx_.dm1->profiles()) {
            auto* item = new QTreeWidgetItem(Tree_Global, QStringList{p.LoginName});
            item->setData(0, Qt::UserRole, p.ID);
        }
    });
    if (Tree_Global->topLevelItemCount() > 0) {
        Tree_Global->setCurrentItem(Tree_Global->topLevelItem(0));
    }

    connect(Tree_Global, &QTreeWidget::itemSelectionChanged, this, &TFileList::updateState);
    connect(Tree_Global, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { Btn_OkClick(); });
    connect(Btn_Ok, &QPushButton::clicked, this, &TFileList::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFileList::Btn_CancelClick);
    Tree_Global->setFocus();
    updateState();
}

qint64 TFileList::selectedId() const {
    const QList<QTreeWidgetItem*> sel = Tree_Global->selectedItems();
    return sel.isEmpty() ? -1 : sel.first()->data(0, Qt::UserRole).toLongLong();
}

QString TFileList::selectedName() const {
    const QList<QTreeWidgetItem*> sel = Tree_Global->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

void TFileList::updateState() {
    Btn_Ok->setEnabled(!Tree_Global->selectedItems().isEmpty());
}

void TFileList::Btn_OkClick() {
    if (selectedId() >= 0) {
        accept();
    }
}

void TFileList::Btn_CancelClick() {
    reject();
}

bool TFileList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Tree_Global && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Btn_OkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
