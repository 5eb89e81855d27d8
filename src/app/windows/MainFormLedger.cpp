#include "app/windows/TMainForm.h"

void TMainForm::openEntryPanel() {}
void TMainForm::closeEntryPanel() {}
bool TMainForm::entryPanelOpen() const { return false; }
