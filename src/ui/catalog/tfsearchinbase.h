#pragma once

#include "estimate/tfeditsmeta.h"

#include <QDialog>

class AppContext;
class FooterBar;
class JournalModel;
class JournalProxy;
class QLineEdit;
class QTableView;

// "Поиск в сметах": every estimate holding a line of a name, with its header and its total after
// discount; "Открыть" opens one in the estimate editor on the first line of that name.
class TfSearchInBase : public QDialog
{
    Q_OBJECT

public:
    // editor: how the editor opens from here (its payment and expense commands as the journal
    // shows them); the estimate and the line are set for each opening.
    TfSearchInBase(AppContext &context, const TfEditSmeta::Options &editor, QWidget *owner = nullptr);
    ~TfSearchInBase() override;

    // Shows the estimates holding a line of this name and the name in the search bar. False, with
    // the store's error told and the window as it was, when the estimates could not be read.
    bool search(const QString &name);
    // "Поиск": another name from the pick list, then its estimates; cancelling the pick list
    // leaves the list and the name as they were.
    void searchAgain();
    // "Открыть": the editor on the current estimate, at its first line of the name.
    void openEstimate();

    QString searchedName() const { return m_name; }
    int currentId() const;
    JournalProxy *listModel() const { return m_proxy; }
    QTableView *list() const { return m_list; }
    QString footerText() const;

    // "Выход" (Esc, the close box): closes with 2.
    void reject() override;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void updateCommands();

    AppContext &m_context;
    TfEditSmeta::Options m_editor;
    QString m_name;
    JournalModel *m_model;
    JournalProxy *m_proxy;
    QLineEdit *m_searchText = nullptr;
    QTableView *m_list = nullptr;
    FooterBar *m_footer = nullptr;
};

// The search across estimates centred on (x, y). With an empty name the pick list of line names
// comes first at (x, y): cancelled, nothing more is shown. When no estimate holds the name the
// user is told "Значения отсутствуют." ("Список пуст") and nothing more is shown either. Returns
// the window's result, 0 when it was not shown.
int ShowSearchInBase(QWidget *owner, AppContext &context, int x, int y, const QString &name,
                     const TfEditSmeta::Options &editor = {});
