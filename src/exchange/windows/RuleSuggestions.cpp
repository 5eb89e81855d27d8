// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/RuleSuggestions.h"

#include "categories/AssignmentRules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/WindowContext.h"

using namespace AssignmentRules;

// Reads the folder's suggestions, shows them as one list to tick and stores the answers, accepting
// the ticked ones and dismissing the others. The position in list links the stages: items are
// built in its order, so tick i answers suggestion i. Reading and storing are guarded separately,
// and the dialog stands between them, so no transaction is open while the user decides.
bool OfferRuleSuggestions(WindowContext& ctx, QWidget* parent, bool quietWhenNone, const QStringList* among) {
    const qint64 folder = ctx.session.folderId();
    std::vector<Suggestion> list;
    if (!runGuarded(ctx.dialogs, parent, [&] { list = suggestions(ctx.db, folder, among); })) {
        return false;
    }
    if (list.empty()) {
        if (!quietWhenNone) {
            ctx.dialogs.information(parent, QStringLiteral("Aucune suggestion : aucun libellé n'a été classé trois fois "
                                                           "de la même façon sans qu'une règle le fasse."));
        }
        return false;
    }
    QStringList items;
    for (const Suggestion& s : list) {
        items << QStringLiteral("Le libellé contient « %1 » → %2 (classé ainsi %3 fois)")
                     .arg(s.title, s.categoryText)
                     .arg(s.count);
    }
    const std::optional<QList<bool>> ticks = ctx.dialogs.chooseItems(
        parent, QStringLiteral("Suggestions de règles d'affectation"),
        QStringLiteral("Ces libellés ont été classés à la main toujours de la même façon. Les règles cochées seront "
                       "créées ; celles laissées sans coche ne seront plus proposées. « Annuler » les garde pour plus "
                       "tard."),
        items);
    // Cancelling differs from confirming with nothing ticked: the first stores nothing, the second
    // dismisses the whole list.
    if (!ticks) {
        return false;
    }
    return runGuarded(ctx.dialogs, parent, [&] {
        // One step for the whole list, so that Ctrl+Z takes it back at once.
        Transaction tr(ctx.db);
        ctx.db.nameStep(QStringLiteral("suggestions de règles d'affectation"));
        for (size_t i = 0; i < list.size(); ++i) {
            // value gives false past the end, so a missing tick would count as a dismissal.
            if (ticks->value(static_cast<qsizetype>(i))) {
                acceptSuggestion(ctx.db, folder, list[i]);
            } else {
                dismissSuggestion(ctx.db, folder, list[i]);
            }
        }
        // Reached only when the whole list has been handled; an exception on the way skips the
        // commit.
        tr.commit();
    });
}
