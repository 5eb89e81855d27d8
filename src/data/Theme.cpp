// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Theme.h"

#include "data/AttributeStore.h"

namespace Theme {

namespace {

// Turns a folder's display colours and bold flags into a text of "name=value" lines and back. The
// table in items() drives both ways: its order is the order of the lines, and its defaults stand
// wherever a text gives no usable value. The single values are read and written with the folder
// held open in the store; build() and save() then write the whole text beside them, so that it
// agrees with them. copyToProgram() copies that text to folder -1, where programTheme() looks for
// it, and parse() makes Colors of such a text.
const QString propertiesClass = QStringLiteral("Properties");
const QString stringListAttribute = QStringLiteral("StringList");

// Red is in the low byte and blue in the high one: clRed is 0x0000FF, clBlue 0xFF0000.
struct NamedColor {
    const char* name;
    quint32 bgr;
};

const NamedColor namedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
};

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// An item with a bold flag takes two lines, as in "BankOperationGridFlowColor=clBlack" then
// "BankOperationGridFlowBold=true"; the others take one under their bare name. parse() undoes
// exactly this naming.
QString textOf(const QList<std::pair<const Item*, std::pair<quint32, bool>>>& values) {
    QStringList lines;
    for (const auto& [it, v] : values) {
        const QString name = QLatin1String(it->name);
        if (it->hasBold) {
            lines << name + QStringLiteral("Color=") + colorText(v.first);
            lines << name + QStringLiteral("Bold=") + boolText(v.second);
        } else {
            lines << name + QLatin1Char('=') + colorText(v.first);
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// Built at the first call and never changed after, so pointers to its rows, such as those item()
// returns, stay good while the program runs. No name here ends in "Color" or "Bold", which lets
// parse() tell a suffix from a name.
const std::vector<Item>& items() {
    static const std::vector<Item> all = {
        {"BankAccountBackground", 0xEBA789, false, false},
        {"BankAccountImgBackground", 0xF4D0C1, false, false},
        {"BankAccountTitle", 0xFFFFFF, false, false},
        {"BankAccountTitleBackgroundBegin", 0xE4845A, false, false},
        {"BankAccountTitleBackgroundEnd", 0xE4845A, false, false},
        {"BankAccountTitleLabel", 0xFFFFFF, false, false},
        {"BankAccountTitleData", 0x000000, false, false},
        {"BankAccountTitleDataBackground", 0xE79572, false, false},
        {"BankAccountListFont", 0x000000, false, false},
        {"BankAccountListBackground", 0xE79572, false, false},
        {"BankAccountNameLabel", 0xFFFFFF, false, false},
        {"BankAccountNameData", 0x000000, false, false},
        {"BankAccountNameDataBackground", 0xE79572, false, false},
        {"BankAccountNumberLabel", 0xFFFFFF, false, false},
        {"BankAccountNumberData", 0x000000, false, false},
        {"BankAccountNumberDataBackground", 0xE79572, false, false},
        {"BankAccountRealBalanceLabel", 0xDE774B, false, false},
        {"BankAccountRealBalanceLabelBackground", 0xF4D0C1, false, false},
        {"BankAccountRealBalanceData", 0xFFFFFF, false, false},
        {"BankAccountRealBalanceDataBackground", 0xE79572, false, false},
        {"BankAccountEstimatedBalanceLabel", 0xDE774B, false, false},
        {"BankAccountEstimatedBalanceLabelBackground", 0xF4D0C1, false, false},
        {"BankAccountEstimatedBalanceData", 0xFFFFFF, false, false},
        {"BankAccountEstimatedBalanceDataBackground", 0xE79572, false, false},
        {"BankAccountNotCheckedLabel", 0xDE774B, false, false},
        {"BankAccountNotCheckedLabelBackground", 0xF4D0C1, false, false},
        {"BankAccountNotCheckedData", 0xFFFFFF, false, false},
        {"BankAccountNotCheckedDataBackground", 0xE79572, false, false},
        {"BankAccountTitleMiniChartBackgroundBegin", 0xFFDFDF, false, false},
        {"BankAccountTitleMiniChartBackgroundEnd", 0xFF8080, false, false},
        {"BankAccountButtonLabel", 0xFFFFFF, false, false},
        {"BankAccountButtonBackgroundBegin", 0xE89C7B, false, false},
        {"BankAccountButtonBackgroundEnd", 0xD85923, false, false},
        {"BankOperationsSeparator", 0xD35925, false, false},
        {"BankOperationsBackground", 0xEBA789, false, false},
        {"BankOperationTitle", 0xFFFFFF, false, false},
        {"BankOperationTitleBackgroundBegin", 0xE4845A, false, false},
        {"BankOperationTitleBackgroundEnd", 0xE4845A, false, false},
        {"BankOperationColTitle", 0x00FFFF, false, false},
        {"BankOperationColTitleBackgroundBegin", 0xEDB096, false, false},
        {"BankOperationColTitleBackgroundEnd", 0xD85923, false, false},
        {"BankOperationGridCol1", 0xF5D1C0, false, false},
        {"BankOperationGridCol2", 0xFCF1ED, false, false},
        {"BankOperationGridSel", 0xECAA8A, false, false},
        {"BankOperationGridDateOperation", 0x000000, true, true},
        {"BankOperationGridDateChecked", 0x808080, true, false},
        {"BankOperationGridTitle", 0x000000, true, true},
        {"BankOperationGridReference", 0x000000, true, true},
        {"BankOperationGridTypeOperation", 0x000000, true, true},
        {"BankOperationGridFlow", 0x000000, true, true},
        {"BankOperationGridCredit", 0x000000, true, true},
        {"BankOperationGridCategory", 0x000000, true, false},
        {"BankOperationButtonLabel", 0xFFFFFF, false, false},
        {"BankOperationButtonBackgroundBegin", 0xE89C7B, false, false},
        {"BankOperationButtonBackgroundEnd", 0xD85923, false, false},
        {"BankOperationsCounter", 0xD0E4E8, false, false},
    };
    return all;
}

// Exact, case-sensitive search; nullptr for an unknown name, which parse() uses to test whether a
// suffix has to come off.
const Item* item(const QString& name) {
    for (const Item& it : items()) {
        if (name == QLatin1String(it.name)) {
            return &it;
        }
    }
    return nullptr;
}

// A colour that equals a named one is written by name, any other as "$" and eight upper-case hex
// digits: 0xEBA789 gives "$00EBA789". parseColor() reads both forms back to the same value.
QString colorText(quint32 bgr) {
    for (const NamedColor& c : namedColors) {
        if (c.bgr == bgr) {
            return QLatin1String(c.name);
        }
    }
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

// Takes a colour name in any case, "$" with one to eight hex digits, or a decimal number ("255" is
// red). bgr may be null when just the validity matters, and is left untouched on failure.
bool parseColor(const QString& text, quint32* bgr) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    for (const NamedColor& c : namedColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            if (bgr) {
                *bgr = c.bgr;
            }
            return true;
        }
    }
    bool ok = false;
    quint32 v = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(1);
        ok = !digits.isEmpty() && digits.size() <= 8;
        v = ok ? digits.toUInt(&ok, 16) : 0;
    } else {
        const qint64 n = t.toLongLong(&ok);
        // Negative numbers pass too, as the signed form of the same 32 bits: -1 becomes
        // 0xFFFFFFFF. Anything wider than 32 bits is refused before the cast could cut it.
        ok = ok && n >= INT32_MIN && n <= UINT32_MAX;
        v = static_cast<quint32>(n);
    }
    if (ok && bgr) {
        *bgr = v;
    }
    return ok;
}

// The same form of text as storeText() writes, made from the table alone without touching a store.
QString defaultText() {
    QList<std::pair<const Item*, std::pair<quint32, bool>>> values;
    for (const Item& it : items()) {
        values.append({&it, {it.color, it.bold}});
    }
    return textOf(values);
}

namespace {

// About sixty values are read or written at once: they are searched in the rows of the folder held
// open meanwhile, and the rows of whoever had the store open before are read again after.
template <class Work> auto withFolderOpen(TDataModuleObject& store, qint64 folder, Work work) {
    // Both are noted before openForUser() puts another folder in their place.
    const bool wasOpen = store.isOpen();
    const qint64 previous = store.openUser();
    store.openForUser(folder);
    try {
        // Held by value, so the result outlives the rows closed on the next line; work must
        // therefore return something.
        auto result = work();
        store.close();
        if (wasOpen) {
            store.openForUser(previous);
        }
        return result;
    } catch (...) {
        store.close();
        throw;
    }
}

// Writes just the text, not the single values, and leaves opening the folder to its callers. The
// flag passed for an item without bold is a filler that textOf() skips.
QString storeText(TDataModuleObject& store, qint64 folder, const Colors& colors) {
    QList<std::pair<const Item*, std::pair<quint32, bool>>> values;
    for (const Item& it : items()) {
        const QString cls = QLatin1String(it.name);
        values.append({&it, {colors.of(cls), it.hasBold && colors.boldOf(cls)}});
    }
    const QString text = textOf(values);
    store.setText(folder, propertiesClass, stringListAttribute, text);
    return text;
}

Colors readColors(TDataModuleObject& store, qint64 folder) {
    Colors c;
    for (const Item& it : items()) {
        const QString cls = QLatin1String(it.name);
        // The store holds signed integers: a colour with its top bit set goes in negative and the
        // cast back restores the same bits.
        c.color.insert(cls, static_cast<quint32>(
                                store.getInteger(folder, cls, QStringLiteral("Color"), static_cast<int>(it.color))));
        if (it.hasBold) {
            c.bold.insert(cls, store.getBoolean(folder, cls, QStringLiteral("Logical"), it.bold));
        }
    }
    return c;
}

} // namespace

// Makes the text anew from the single values in the store, reading and writing within one opening
// of the folder.
QString build(TDataModuleObject& store, qint64 folder) {
    return withFolderOpen(store, folder, [&] { return storeText(store, folder, readColors(store, folder)); });
}

Colors read(TDataModuleObject& store, qint64 folder) {
    return withFolderOpen(store, folder, [&] { return readColors(store, folder); });
}

// colors should have an entry for each item, as those from parse() and read() do: a missing one
// would be stored as 0, black, and not as the item's default.
QString save(TDataModuleObject& store, qint64 folder, const Colors& colors) {
    return withFolderOpen(store, folder, [&] {
        for (const Item& it : items()) {
            const QString cls = QLatin1String(it.name);
            store.setInteger(folder, cls, QStringLiteral("Color"), static_cast<int>(colors.of(cls)));
            if (it.hasBold) {
                store.setBoolean(folder, cls, QStringLiteral("Logical"), colors.boldOf(cls));
            }
        }
        return storeText(store, folder, colors);
    });
}

// A text without lines overrides nothing, so parse() returns its starting values.
Colors defaults() {
    return parse(QString());
}

// Copies the text alone; the single values are not written under -1.
void copyToProgram(TDataModuleObject& store, qint64 folder) {
    const QString text = store.getText(folder, propertiesClass, stringListAttribute, QString());
    store.setText(-1, propertiesClass, stringListAttribute, text);
}

QString programTheme(TDataModuleObject& store) {
    const QString text = store.getText(-1, propertiesClass, stringListAttribute, QString());
    // A blank text counts as no theme, so copying one to the program brings the default colours
    // back.
    return text.trimmed().isEmpty() ? defaultText() : text;
}

quint32 Colors::of(const QString& name) const {
    return color.value(name, 0);
}
bool Colors::boldOf(const QString& name) const {
    return bold.value(name, false);
}

// Starts from the defaults and lets each readable line override one value, so a partial or damaged
// text still gives a full set. When a name comes twice, the later valid line wins.
Colors parse(const QString& text) {
    Colors c;
    for (const Item& it : items()) {
        c.color.insert(QLatin1String(it.name), it.color);
        if (it.hasBold) {
            c.bold.insert(QLatin1String(it.name), it.bold);
        }
    }
    const QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const int eq = raw.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it, including the empty piece after the
        // text's final line break.
        if (eq <= 0) {
            continue;
        }
        const QString name = raw.left(eq).trimmed();
        const QString value = raw.mid(eq + 1).trimmed();
        // A grid column item carries its colour and bold flag under "<item>Color" and "<item>Bold".
        QString itemName = name;
        bool isBold = false;
        // The whole name is tried first, and a suffix comes off only if an item remains:
        // "BankOperationGridFlowBold" is no item, but four characters shorter it is
        // "BankOperationGridFlow".
        if (!item(name)) {
            if (name.endsWith(QLatin1String("Bold")) && item(name.chopped(4))) {
                itemName = name.chopped(4);
                isBold = true;
            } else if (name.endsWith(QLatin1String("Color")) && item(name.chopped(5))) {
                itemName = name.chopped(5);
            }
        }
        if (isBold) {
            if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                value == QLatin1String("1")) {
                c.bold.insert(itemName, true);
            } else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                       value == QLatin1String("0")) {
                c.bold.insert(itemName, false);
            }
            // A bold line must stop here whatever its value: "1" is also a valid number for
            // parseColor() and would overwrite the item's colour.
            continue;
        }
        quint32 v = 0;
        // An unreadable colour leaves the default or the earlier line's value in place.
        if (parseColor(value, &v)) {
            c.color.insert(itemName, v);
        }
    }
    return c;
}

} // namespace Theme
