#pragma once

#include "common/searchlistdialog.h"
#include "estimate/contentline.h"

#include <QList>

class Database;
class IniFile;
class SearchInSmetaModel;

// "Поиск в смете": every line of an estimate in one flat list, narrowed while the user types;
// hands back the chosen line. Result 1 chosen, 2 cancelled.
class TfSearchInSmeta : public SearchListDialog
{
    Q_OBJECT

public:
    explicit TfSearchInSmeta(QList<ContentLine> lines, QWidget *parent = nullptr);

    // The Id of the line under the cursor, 0 when the list shows nothing.
    int currentLineId() const;

private:
    TfSearchInSmeta(SearchInSmetaModel *model, QWidget *parent);

    SearchInSmetaModel *m_model;
};

// Offers the lines of an estimate centred on (x, y). Returns 1 when the user chose, 2 when
// cancelled, 0 when the estimate has no lines but its root (the user is told "Значения
// отсутствуют." and no window opens). lineId receives the Id of the line under the cursor
// whatever the result (0 when there is none). The window's placement is kept in the settings.
int ShowSearchInSmeta(QWidget *owner, Database &db, IniFile &ini, int x, int y, int smetaId, int &lineId);
