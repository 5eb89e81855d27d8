#include "app/windows/TMainForm.h"

void TMainForm::installDatabaseCommands() {}
