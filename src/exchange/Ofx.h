// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Statement.h"

#include <QByteArray>

// OFX statements, the "format Money" of French banks' sites: OFX 1.x (SGML, leaf tags left open),
// OFX 2.x (XML) and Quicken's QFX, which is OFX with a few tags of its own.
namespace Ofx {

// Whether the bytes are an OFX file: its header ("OFXHEADER:", or the XML "<?OFX" instruction) or an
// <OFX> element near the start, after whatever stray bytes some banks put before it.
bool looksLikeOfx(const QByteArray& bytes);

// Reads every statement of the file, bank and credit card alike. Throws Statement::StatementError in
// French, naming the line, when the file is not OFX or breaks a bound.
Statement::File readOfx(const QByteArray& bytes);

} // namespace Ofx
