/*
 * A search window over the lines of one estimate, built on SearchListDialog with the search in the
 * name column. ShowSearchInSmeta loads the lines, refuses an estimate without any, and restores
 * the window's size from the "SearchInSmeta" settings section before placing it. It returns the
 * dialog's result and the key of the line under the cursor.
 */
#include "tfsearchinsmeta.h"

#include "common/messages.h"
#include "common/placement.h"
#include "estimate/searchinsmeta.h"
#include "settings/inifile.h"

#include <QTableView>

namespace {
constexpr int HelpTopic = 19;
const char *const Section = "SearchInSmeta";
} // namespace

// The lines are moved into a new SearchInSmetaModel, and that model is passed on to the other
// constructor. m_model keeps it so that a chosen row can be turned back into a line.
TfSearchInSmeta::TfSearchInSmeta(QList<ContentLine> lines, QWidget *parent)
    : TfSearchInSmeta(new SearchInSmetaModel(std::move(lines)), parent)
{
}

TfSearchInSmeta::TfSearchInSmeta(SearchInSmetaModel *model, QWidget *parent)
    : SearchListDialog(model, LineColumns::Name, HelpTopic, parent), m_model(model)
{
    setObjectName(QStringLiteral("TfSearchInSmeta"));
    setWindowTitle(QStringLiteral("Поиск в смете"));
    setMinimumSize(300, 200);
    list()->setColumnWidth(LineColumns::EdIzm, 60);
    list()->setColumnWidth(LineColumns::Kol, 80);
    list()->setColumnWidth(LineColumns::PriceK, 100);
    list()->setColumnWidth(LineColumns::KoefValue, 50);
    list()->setColumnWidth(LineColumns::Summa, 100);
    resize(720, 420);
}

int TfSearchInSmeta::currentLineId() const
{
    const int row = currentSourceRow();
    // A negative row means no line is under the cursor, which gives key 0.
    return row >= 0 ? m_model->lineAt(row).id : 0;
}

int ShowSearchInSmeta(QWidget *owner, Database &db, IniFile &ini, int x, int y, int smetaId, int &lineId)
{
    QList<ContentLine> lines = SearchInSmeta::load(db, smetaId);
    // With no lines the dialog is not opened: lineId becomes 0, the empty list is reported and the
    // result is 0.
    if (lines.isEmpty()) {
        lineId = 0;
        SearchListDialog::reportEmptyList();
        return 0;
    }
    TfSearchInSmeta dialog(std::move(lines), owner);
    // The stored placement is restored first, and place with (x, y) runs after it.
    Placement::restore(&dialog, ini, Section);
    Placement::place(&dialog, x, y);
    const int result = dialog.exec();
    // lineId is filled in whatever the result, so the caller must check the result before going to
    // the line.
    lineId = dialog.currentLineId();
    // A settings file that cannot be written is said, and the line found is still gone to.
    runReporting([&] { Placement::store(&dialog, ini, Section); });
    return result;
}
