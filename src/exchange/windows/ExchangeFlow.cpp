// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/ExchangeFlow.h"

#include "exchange/windows/TNewGauge.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/WindowContext.h"

#include <QFileInfo>

namespace ExchangeFlow {

namespace {

// The unreadable lines shown in the closing message; the rest are counted.
constexpr int shownLines = 15;

// Takes an import or an export from its start to its closing message. runImport plans the file,
// settles the date order and the duplicates with the user, then hands the plan, the choice and the
// marks to applyImport behind a gauge; runExport puts the same kind of gauge and handlers around a
// body given by its caller. A cancel arrives in both as Exchange::Cancelled and ends in nullopt.
// The messages are put together by small helpers, and long lists are cut: 18 unreadable lines show
// the first 15, then "... et 3 autres".
QString listed(const std::vector<Exchange::Unreadable>& items, const QString& heading) {
    QStringList lines = Exchange::describe(items);
    const qsizetype more = lines.size() - shownLines;
    if (more > 0) {
        lines = lines.mid(0, shownLines);
        lines << QStringLiteral("... et ") + Exchange::counted(more, "autre", "autres");
    }
    return QStringLiteral("{CR}{CR}") + heading + QStringLiteral(" :{CR}") + lines.join(QStringLiteral("{CR}"));
}

// The lines left out and the remarks on the lines read, after the count of the closing message.
QString leftOutText(const Exchange::ImportPlan& plan) {
    // Stays empty when there is nothing to tell, and otherwise starts with its own breaks, so
    // callers append it without a test.
    QString text;
    const auto n = static_cast<qint64>(plan.unreadable.size());
    if (n > 0) {
        text += listed(plan.unreadable, Exchange::counted(n, "ligne illisible, non importée",
                                                          "lignes illisibles, non importées"));
    }
    if (!plan.remarks.empty()) {
        text += listed(plan.remarks, QStringLiteral("Remarques"));
    }
    return text;
}

QString importedText(qint64 n) {
    return QStringLiteral("Importation terminée.{CR}") +
           Exchange::counted(n, "enregistrement importé", "enregistrements importés") + QLatin1Char('.');
}

} // namespace

// The planner may be called twice, so it must be able to read its file again from the beginning.
// The account is taken once, at the start, so the search for duplicates and the storing concern
// the same one even though dialogs open in between.
std::optional<Exchange::ImportResult> runImport(WindowContext& ctx, QWidget* parent, const Planner& planner) {
    const qint64 account = ctx.session.accountId();
    if (account < 0) {
        return std::nullopt;
    }
    Exchange::ImportPlan plan = planner(Values::DateOrder::Auto);
    if (!plan.error.isEmpty()) {
        ctx.dialogs.error(parent, plan.error);
        return std::nullopt;
    }
    if (plan.dateOrderAmbiguous) {
        const bool dayFirst = ctx.dialogs.confirm(
            parent, QStringLiteral("Les dates du fichier peuvent se lire jour/mois ou mois/jour.{CR}"
                                   "Faut-il les lire jour/mois/année (03/04/2008 : 3 avril 2008) ?{CR}"
                                   "Non : mois/jour/année (03/04/2008 : 4 mars 2008)."));
        // The whole plan is replaced, rows and unreadable lines alike, so that what follows rests
        // on the chosen reading alone.
        plan = planner(dayFirst ? Values::DateOrder::DayMonth : Values::DateOrder::MonthDay);
    }
    // Without rows there is nothing to compare or store, so the import ends before the duplicates
    // and the gauge. The caller gets a result with zero imported and the count of unreadable
    // lines, not nullopt.
    if (plan.rows.empty()) {
        ctx.dialogs.information(parent, importedText(0) + leftOutText(plan));
        return Exchange::ImportResult{0, 0, static_cast<qint64>(plan.unreadable.size())};
    }
    // Keep stands when no duplicate is found, as the question is then not asked. dup lives outside
    // the guarded block because applyImport needs it later.
    Exchange::Duplicates duplicates = Exchange::Duplicates::Keep;
    std::vector<bool> dup;
    if (!runGuarded(ctx.dialogs, parent, [&] {
            // The marks go with plan.rows by position: the rows must not be reordered, added or
            // removed between here and applyImport.
            dup = Exchange::duplicateRows(ctx.db, account, plan.rows);
            const auto found = std::count(dup.begin(), dup.end(), true);
            // The question's default answer (No, and Enter) leaves them out: a file read twice by mistake
            // then adds nothing.
            if (found > 0) {
                duplicates = ctx.dialogs.confirm(
                                 parent, (found > 1 ? QStringLiteral("%1 opérations du fichier semblent déjà "
                                                                     "présentes dans le compte.{CR}"
                                                                     "Faut-il les importer quand même ?{CR}"
                                                                     "Non : les laisser de côté.")
                                                    : QStringLiteral("%1 opération du fichier semble déjà "
                                                                     "présente dans le compte.{CR}"
                                                                     "Faut-il l'importer quand même ?{CR}"
                                                                     "Non : la laisser de côté."))
                                             .arg(found))
                                 ? Exchange::Duplicates::Keep
                                 : Exchange::Duplicates::Skip;
            }
        })) {
        return std::nullopt;
    }

    // Opened only once the questions are answered, so that no dialog has to be answered while the
    // gauge is showing.
    TNewGauge gauge(parent, QStringLiteral("Importation des opérations bancaires"));
    gauge.setMaximum(static_cast<qint64>(plan.rows.size()));
    gauge.setPosition(1);
    gauge.show();
    try {
        const Exchange::ImportResult r = Exchange::applyImport(
            *ctx.dm1, *ctx.bank, account, plan, duplicates, [&gauge](qint64 done, qint64 total) { return gauge.step(done, total); }, &dup);
        // Closed before the message on success and in both handlers, otherwise the gauge would
        // stay up until the user dismissed the dialog.
        gauge.close();
        QString text = importedText(r.imported);
        // Under Keep the user asked for these rows, so they are not reported as ignored.
        if (duplicates == Exchange::Duplicates::Skip && r.duplicates > 0) {
            text += QStringLiteral("{CR}") + Exchange::counted(r.duplicates, "doublon ignoré", "doublons ignorés") +
                    QLatin1Char('.');
        }
        ctx.dialogs.information(parent, text + leftOutText(plan));
        return r;
    } catch (const Exchange::Cancelled&) {
        // This message and the next promise that nothing was stored, which obliges applyImport to
        // leave no partial import behind when it throws. Exceptions of other types pass on to the
        // caller.
        gauge.close();
        ctx.dialogs.information(parent, QStringLiteral("Importation annulée : aucune opération n'a été importée."));
    } catch (const DbError& e) {
        gauge.close();
        ctx.dialogs.error(parent,
                          QStringLiteral("L'importation a échoué : aucune opération n'a été importée.{CR}") +
                              e.text(),
                          e.detail());
    }
    return std::nullopt;
}

// On success the result is returned without a message, so telling the user is left to the caller.
std::optional<Exchange::ExportResult>
runExport(WindowContext& ctx, QWidget* parent,
          const std::function<Exchange::ExportResult(const Exchange::Progress&)>& body) {
    TNewGauge gauge(parent, QStringLiteral("Exportation en cours ..."));
    gauge.show();
    try {
        // Unlike in runImport, no maximum is set beforehand: the total is known to body, which
        // gives it at each step. On a cancel, body must leave no file, as the message below says
        // so.
        const Exchange::ExportResult r = body([&gauge](qint64 done, qint64 total) { return gauge.step(done, total); });
        gauge.close();
        return r;
    } catch (const Exchange::Cancelled&) {
        gauge.close();
        ctx.dialogs.information(parent, QStringLiteral("Exportation annulée : aucun fichier n'a été écrit."));
    } catch (const AppError& e) {
        gauge.close();
        ctx.dialogs.error(parent, e.text(), e.detail());
    }
    return std::nullopt;
}

// Any suffix counts, not just the expected one: with "txt", "releve" becomes "releve.txt", while
// "releve.csv" and "releve.2008" stay as they are.
QString withExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + extension : path;
}

} // namespace ExchangeFlow
