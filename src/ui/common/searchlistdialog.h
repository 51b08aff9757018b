#pragma once

#include <QDialog>

class QAbstractItemModel;
class QAction;
class QTableView;
class SearchFilter;

// A list the user narrows by typing and chooses from: the search bar, the list, the menus
// "Поиск" and "Помощь", "Выбрать" (Enter, double click; only while something is shown) and
// "Отмена" (Esc, the close box). Result 1 chosen, 2 cancelled.
class SearchListDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog takes the model over; nameColumn is the column the typed text is matched in.
    SearchListDialog(QAbstractItemModel *model, int nameColumn, int helpTopic, QWidget *parent = nullptr);

    QString searchText() const;
    bool prefixMode() const;
    int shownCount() const;
    void clearSearch();

    void choose();
    void reject() override;

    // The list would be empty: the user is told "Значения отсутствуют." and no dialog opens.
    static void reportEmptyList();

protected:
    QTableView *list() const { return m_list; }
    // The model's row under the cursor, -1 when nothing is shown.
    int currentSourceRow() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus(int helpTopic);

    QTableView *m_list;
    SearchFilter *m_search;
    QAction *m_select = nullptr;
};
