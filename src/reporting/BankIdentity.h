// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The checks a French bank identity (RIB) and an IBAN carry, so that a wrong one is printed with a
// warning instead of being handed over as it is.
namespace BankIdentity {

// The RIB key of a bank code, branch code and account number: 97 - ((89 bank + 15 branch + 3 account)
// mod 97), the letters of the account number read as the digits banks give them (A, J = 1; B, K, S = 2
// ...). -1 when a part holds something else than digits (and letters in the account number).
int ribKey(const QString& bankCode, const QString& counterNumber, const QString& accountNumber);
bool ribKeyValid(const QString& bankCode, const QString& counterNumber, const QString& accountNumber,
                 const QString& key);
// ISO 13616: letters and digits only, 15 to 34 of them (27 for France), and mod 97 = 1 once the four
// first characters are moved to the end and the letters turned into 10..35. Blanks are ignored.
bool ibanValid(const QString& iban);
// "FR76 3000 6000 0112 3456 7890 189": groups of four, upper case.
QString groupIban(const QString& iban);

} // namespace BankIdentity
