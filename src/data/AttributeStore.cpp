#include "data/AttributeStore.h"

#include "data/Database.h"

TDataModuleObject::TDataModuleObject(Database& db, QString tempPicturePath)
    : db_(db), tempPicturePath_(std::move(tempPicturePath)) {}

int TDataModuleObject::getInteger(qint64, const QString&, const QString&, int def) { return def; }
void TDataModuleObject::setInteger(qint64, const QString&, const QString&, int) {}
bool TDataModuleObject::getBoolean(qint64, const QString&, const QString&, bool def) { return def; }
void TDataModuleObject::setBoolean(qint64, const QString&, const QString&, bool) {}
QString TDataModuleObject::getText(qint64, const QString&, const QString&, const QString& def) { return def; }
void TDataModuleObject::setText(qint64, const QString&, const QString&, const QString&) {}
QImage TDataModuleObject::getPicture(qint64, const QString&, const QString&, const QImage& def) { return def; }
void TDataModuleObject::setPicture(qint64, const QString&, const QString&, const QImage&) {}
void TDataModuleObject::openForUser(qint64 user) {
    open_ = true;
    openUser_ = user;
}
void TDataModuleObject::close() { open_ = false; }
qint64 TDataModuleObject::classId(const QString&) { return -1; }
qint64 TDataModuleObject::attributeId(const QString&, int) { return -1; }

namespace Theme {
const std::vector<Item>& items() {
    static const std::vector<Item> all;
    return all;
}
QString colorText(quint32 bgr) { return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper(); }
bool parseColor(const QString&, quint32*) { return false; }
QString build(TDataModuleObject&, qint64) { return {}; }
void copyToProgram(TDataModuleObject&, qint64) {}
QString programTheme(TDataModuleObject&) { return {}; }
quint32 Colors::of(const QString& item) const { return color.value(item, 0); }
bool Colors::boldOf(const QString& item) const { return bold.value(item, false); }
Colors parse(const QString&) { return {}; }
} // namespace Theme
