#include "app/windows/TMainForm.h"

#include "app/Core.h"

void TMainForm::installFolderCommands() {}
void TMainForm::OpenFolder(qint64 id, const QString& name) {
    ctx_.core.session.setFolder(id, name);
    updateTitle();
    refreshState();
}
void TMainForm::CloseFolder() {
    ctx_.core.session.setFolder(-1, QString());
    ctx_.core.session.setAccount(-1);
    updateTitle();
    refreshState();
}
bool TMainForm::Popup_File_OpenClick() { return false; }
void TMainForm::autoOpenFirstFolder() {}
