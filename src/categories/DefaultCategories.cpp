// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/DefaultCategories.h"

#include "categories/CategoryTree.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"

namespace DefaultCategories {

namespace {

std::vector<Group> expenseTree() {
    return {
        {QStringLiteral("Alimentation"),
         {QStringLiteral("Courses"), QStringLiteral("Boulangerie"), QStringLiteral("Marché"),
          QStringLiteral("Restaurant"), QStringLiteral("Cantine")}},
        {QStringLiteral("Logement"),
         {QStringLiteral("Loyer"), QStringLiteral("Charges"), QStringLiteral("Électricité"),
          QStringLiteral("Gaz"), QStringLiteral("Eau"), QStringLiteral("Internet et téléphone"),
          QStringLiteral("Assurance habitation"), QStringLiteral("Entretien et travaux"),
          QStringLiteral("Ameublement")}},
        {QStringLiteral("Transport"),
         {QStringLiteral("Carburant"), QStringLiteral("Transports en commun"), QStringLiteral("Train"),
          QStringLiteral("Entretien du véhicule"), QStringLiteral("Assurance auto"),
          QStringLiteral("Péage et stationnement")}},
        {QStringLiteral("Santé"),
         {QStringLiteral("Médecin"), QStringLiteral("Pharmacie"), QStringLiteral("Dentiste"),
          QStringLiteral("Optique"), QStringLiteral("Mutuelle")}},
        {QStringLiteral("Loisirs"),
         {QStringLiteral("Sorties"), QStringLiteral("Sport"), QStringLiteral("Vacances"),
          QStringLiteral("Livres et musique"), QStringLiteral("Abonnements")}},
        {QStringLiteral("Habillement"), {QStringLiteral("Vêtements"), QStringLiteral("Chaussures")}},
        {QStringLiteral("Enfants"),
         {QStringLiteral("Garde"), QStringLiteral("Scolarité"), QStringLiteral("Activités")}},
        {QStringLiteral("Impôts"),
         {QStringLiteral("Impôt sur le revenu"), QStringLiteral("Taxe foncière"),
          QStringLiteral("Taxe d'habitation")}},
        {QStringLiteral("Banque"),
         {QStringLiteral("Frais bancaires"), QStringLiteral("Cotisation carte"), QStringLiteral("Agios"),
          QStringLiteral("Remboursement d'emprunt")}},
        {QStringLiteral("Cadeaux et dons"), {QStringLiteral("Cadeaux"), QStringLiteral("Dons")}},
        {QStringLiteral("Divers"), {QStringLiteral("Retraits d'espèces"), QStringLiteral("Autres dépenses")}},
    };
}

std::vector<Group> incomeTree() {
    return {
        {QStringLiteral("Revenus"),
         {QStringLiteral("Salaire"), QStringLiteral("Primes"), QStringLiteral("Retraite"),
          QStringLiteral("Allocations chômage")}},
        {QStringLiteral("Allocations"),
         {QStringLiteral("Allocations familiales"), QStringLiteral("Aide au logement")}},
        {QStringLiteral("Remboursements"),
         {QStringLiteral("Sécurité sociale"), QStringLiteral("Mutuelle"), QStringLiteral("Impôts")}},
        {QStringLiteral("Placements"), {QStringLiteral("Intérêts"), QStringLiteral("Dividendes")}},
        {QStringLiteral("Divers"),
         {QStringLiteral("Ventes"), QStringLiteral("Cadeaux reçus"), QStringLiteral("Autres recettes")}},
    };
}

} // namespace

const std::vector<Group>& tree(CategoryType categoryType) {
    static const std::vector<Group> expenses = expenseTree();
    static const std::vector<Group> income = incomeTree();
    return categoryType == CategoryType::Income ? income : expenses;
}

void create(const TDataModule1& dm1, TDataModuleBank& bank, qint64 folder) {
    const std::optional<ProfileRow> profile = dm1.profile(folder);
    if (!profile) {
        throw DbError(QStringLiteral("Ce dossier n'existe plus."));
    }
    // The tree's commands work on the current folder, as the category editor does.
    SessionFolderScope scope(bank.session(), folder, profile->LoginName);
    Transaction tr(bank.db());
    for (const CategoryType type : {CategoryType::Expense, CategoryType::Income}) {
        CategoryTree t(bank, type);
        t.load();
        for (const Group& g : tree(type)) {
            const NodeRef category = t.addCategory(g.title);
            for (const QString& sub : g.subCategories) {
                t.addSubCategory(category, sub);
            }
        }
        t.savePositions();
    }
    tr.commit();
}

} // namespace DefaultCategories
