#pragma once

#include <QObject>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QLineEdit;
class QMenu;
class QWidget;
class NameFilterProxy;

// Narrows a list while the user types. The characters typed in the view make up the search
// text (lower case); a row passes when the text is empty, or when its name (the display text of
// the name column, never an empty one) starts with the text ("По первым буквам", F3) or
// contains it ("Внутри текста", F4). A character after which no row would pass is refused with
// a beep, and while the list shows nothing typing is ignored. Backspace
// drops the last character and Delete clears the text, both enabled only while there is text.
// Switching the mode keeps the text even when nothing passes any more. The row under the cursor
// stays current while it passes; otherwise the first shown row becomes current.
//
// The filter shows the source model in the view through a filtering proxy and takes over the
// view's row cursor. The window lays out searchBar() and adds the commands to its menu.
class SearchFilter : public QObject
{
    Q_OBJECT

public:
    SearchFilter(QAbstractItemModel *source, int nameColumn, QAbstractItemView *view, QWidget *window);

    QString text() const { return m_text; }
    bool prefixMode() const { return m_prefix; }
    int shownCount() const;
    // The source row under the cursor, -1 when the list shows nothing.
    int currentSourceRow() const;

    // The read-only box showing the search text, with the hint and the clear button.
    QLineEdit *searchBar() const { return m_searchBar; }
    // "По первым буквам", "Внутри текста", "Очистить поле поиска", "Удалить последний символ".
    void addCommandsTo(QMenu *menu) const;

    void typeCharacter(QChar c);
    void dropLastCharacter();
    void clear();
    void setPrefixMode(bool prefix);

signals:
    // After every command, whether or not the shown rows changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeOverView();
    void createCommands(QWidget *window);
    QAction *addCommand(QWidget *window, const char *objectName, const QString &text, Qt::Key key);
    void apply(const QString &text, bool refuseEmpty);
    bool anyRowPasses(const QString &text) const;
    void makeCurrent(int sourceRow);
    void updateCommands();

    QAbstractItemModel *m_source;
    int m_nameColumn;
    NameFilterProxy *m_proxy;
    QAbstractItemView *m_view;
    QLineEdit *m_searchBar;
    QAction *m_searchFirst;
    QAction *m_searchIn;
    QAction *m_delSearch;
    QAction *m_bkSp;
    QString m_text;
    bool m_prefix = true;
};
