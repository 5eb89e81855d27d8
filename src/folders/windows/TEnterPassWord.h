#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "  Identification": the password of the folder being opened, typed masked.
class TEnterPassWord : public QDialog {
    Q_OBJECT
public:
    TEnterPassWord(WindowContext& ctx, QWidget* parent);

    QString password() const;

    void Btn_OkClick();
    void Btn_CancelClick();

private:
    void updateState();

    WindowContext& ctx_;
    QLineEdit* Ed_PassWord = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
