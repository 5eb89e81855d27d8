#pragma once

#include "ledger/Filter.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

// The operations found by a search. " &Ok" (or a double-click) chooses the highlighted one.
class TBankSearchResult : public QDialog {
    Q_OBJECT
public:
    TBankSearchResult(WindowContext& ctx, std::vector<SearchLine> lines, QWidget* parent = nullptr);
    // The operation chosen, or -1.
    qint64 selectedOperationId() const;

    QTableWidget* Grid_SearchResult = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    void Btn_OkClick();

private:
    WindowContext& ctx_;
    std::vector<SearchLine> lines_;
};
