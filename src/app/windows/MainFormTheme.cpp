#include "app/windows/TMainForm.h"

void TMainForm::applyTheme(const QString&) {}
