// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QMenu;

// An item whose mnemonic is an accented capital ("&Échéancier", "&À propos") also answers the plain
// letter (E, A), as it did before its capital took its accent: Qt matches a mnemonic only with the very
// character typed. A letter that is some other item's own mnemonic stays that item's.
void acceptPlainLetterMnemonics(QMenu* menu);
