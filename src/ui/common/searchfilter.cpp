/*
 * Keeps a search text and a mode, and shows the source model through a proxy that passes only the
 * top-level rows whose name matches. Typed characters reach typeCharacter through an event filter
 * on the view. The four commands and typing all funnel into apply(): it tests the new text, hands
 * it to the proxy and puts the cursor back. After that it refreshes the search bar, the commands'
 * enabled and checked states, and emits changed.
 */
#include "searchfilter.h"

#include "catalog/picklist.h"
#include "common/icons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>

namespace {

const QString SearchHint = QStringLiteral("Для выполнения поиска набирайте на клавиатуре\n"
                                          "необходимые символы. Список будет динамически\n"
                                          "отфильтровываться.");

bool rowPasses(const QAbstractItemModel *source, int row, int nameColumn, const QString &text, bool prefix)
{
    const QString name = source->index(row, nameColumn).data().toString();
    // Matching itself is left to PickList::matches. The search text is always lower case, because
    // typing lowers it and the other commands only shorten it, clear it or keep it.
    return PickList::matches(name, text, prefix);
}

// A key that types a character: printable text without Ctrl, Alt or Meta.
bool isTypedCharacter(const QKeyEvent *key)
{
    const QString typed = key->text();
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Characters below 32 and DEL are excluded, so Enter, Tab, Escape and Backspace keep their own
    // handling. Keys that produce more than one character are not typed either.
    return !command && typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0) != QChar(0x7F);
}

} // namespace

// The rows of the source that pass the search text.
class NameFilterProxy : public QSortFilterProxyModel
{
public:
    NameFilterProxy(int nameColumn, QObject *parent) : QSortFilterProxyModel(parent), m_nameColumn(nameColumn) {}

    void setSearch(const QString &text, bool prefix)
    {
        m_text = text;
        m_prefix = prefix;
        // invalidateFilter makes the proxy run filterAcceptsRow again over the source rows.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        // Any row with a valid parent is rejected, so the children in a tree model never show.
        return !sourceParent.isValid() && rowPasses(sourceModel(), sourceRow, m_nameColumn, m_text, m_prefix);
    }

private:
    int m_nameColumn;
    QString m_text;
    bool m_prefix = true;
};

SearchFilter::SearchFilter(QAbstractItemModel *source, int nameColumn, QAbstractItemView *view, QWidget *window)
    : QObject(window), m_source(source), m_nameColumn(nameColumn), m_proxy(new NameFilterProxy(nameColumn, this)),
      m_view(view), m_searchBar(new QLineEdit(window))
{
    // Order matters here. The proxy gets its source before the view switches to it, and
    // createCommands must run before m_delSearch goes into the search bar and before
    // updateCommands uses the actions.
    m_proxy->setSourceModel(source);
    takeOverView();
    createCommands(window);
    m_searchBar->setObjectName(QStringLiteral("edSearch"));
    m_searchBar->setReadOnly(true);
    m_searchBar->setFocusPolicy(Qt::NoFocus);
    m_searchBar->setToolTip(SearchHint);
    m_searchBar->addAction(m_delSearch, QLineEdit::TrailingPosition);
    // With no row to remember, the cursor lands on the first shown row, if there is one.
    makeCurrent(0);
    updateCommands();
}

void SearchFilter::takeOverView()
{
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false);
    // The cursor row stays visible while the focus is elsewhere (a menu, the help window).
    QPalette colours = m_view->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Mid));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    m_view->setPalette(colours);
    // This filter on the view is what turns typed characters into search text (see eventFilter).
    m_view->installEventFilter(this);
}

void SearchFilter::createCommands(QWidget *window)
{
    m_searchFirst = addCommand(window, "btnSearchFirst", QStringLiteral("По первым буквам"), Qt::Key_F3);
    m_searchFirst->setCheckable(true);
    connect(m_searchFirst, &QAction::triggered, this, [this] { setPrefixMode(true); });
    m_searchIn = addCommand(window, "btnSearchIn", QStringLiteral("Внутри текста"), Qt::Key_F4);
    m_searchIn->setCheckable(true);
    connect(m_searchIn, &QAction::triggered, this, [this] { setPrefixMode(false); });
    m_delSearch = addCommand(window, "btnDelSearch", QStringLiteral("Очистить поле поиска"), Qt::Key_Delete);
    m_delSearch->setIcon(Icons::get(QStringLiteral("edit-clear"), QStyle::SP_LineEditClearButton));
    connect(m_delSearch, &QAction::triggered, this, &SearchFilter::clear);
    m_bkSp = addCommand(window, "btnBkSp", QStringLiteral("Удалить последний символ"), Qt::Key_Backspace);
    connect(m_bkSp, &QAction::triggered, this, &SearchFilter::dropLastCharacter);
}

QAction *SearchFilter::addCommand(QWidget *window, const char *objectName, const QString &text, Qt::Key key)
{
    auto *action = new QAction(text, window);
    action->setObjectName(QLatin1String(objectName));
    action->setShortcut(key);
    // The shortcut context is the window, not just the focused widget.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

void SearchFilter::addCommandsTo(QMenu *menu) const
{
    menu->addActions({m_searchFirst, m_searchIn, m_delSearch, m_bkSp});
}

int SearchFilter::shownCount() const
{
    return m_proxy->rowCount();
}

int SearchFilter::currentSourceRow() const
{
    const QModelIndex current = m_view->currentIndex();
    // The proxy index is mapped back, so the number is a row of the source model.
    return current.isValid() ? m_proxy->mapToSource(current).row() : -1;
}

void SearchFilter::typeCharacter(QChar c)
{
    // Typing is ignored entirely while nothing is shown: no beep, and no changed signal.
    if (shownCount() == 0)
        return;
    // For example, with text "ab" and 'C' typed, the candidate is "abc". With refuseEmpty set,
    // apply beeps and keeps "ab" when no row would pass "abc".
    apply((m_text + c).toLower(), true);
}

void SearchFilter::dropLastCharacter()
{
    // On an empty text left() returns it unchanged, so it stays empty.
    apply(m_text.left(m_text.size() - 1), false);
}

void SearchFilter::clear()
{
    apply(QString(), false);
}

void SearchFilter::setPrefixMode(bool prefix)
{
    m_prefix = prefix;
    apply(m_text, false);
}

void SearchFilter::apply(const QString &text, bool refuseEmpty)
{
    // Only typing can be refused. Dropping a character, clearing and switching the mode are always
    // applied, so switching the mode may leave nothing shown.
    if (refuseEmpty && !anyRowPasses(text)) {
        QApplication::beep();
    } else {
        // The cursor's source row is read before the filter changes, because proxy indexes taken
        // before the change no longer match the rows. makeCurrent puts the cursor back on that row
        // when it still passes.
        const int remembered = currentSourceRow();
        m_text = text;
        m_proxy->setSearch(m_text, m_prefix);
        makeCurrent(remembered);
    }
    // The bar, the commands and the changed signal are refreshed even when a character was
    // refused.
    updateCommands();
    emit changed();
}

bool SearchFilter::anyRowPasses(const QString &text) const
{
    // The candidate is tested on the source's top-level rows, the same rows the proxy considers.
    // Because the proxy is not touched, a refused character leaves the shown rows as they were.
    for (int row = 0; row < m_source->rowCount(); ++row) {
        if (rowPasses(m_source, row, m_nameColumn, text, m_prefix))
            return true;
    }
    return false;
}

// Puts the cursor on a source row when it is shown, otherwise on the first shown row.
void SearchFilter::makeCurrent(int sourceRow)
{
    // Only the row matters for the cursor, so column 0 is used.
    QModelIndex index = sourceRow >= 0 ? m_proxy->mapFromSource(m_source->index(sourceRow, 0)) : QModelIndex();
    if (!index.isValid())
        index = m_proxy->index(0, 0);
    // When no row is shown, the view's current index is left as it is.
    if (index.isValid())
        m_view->setCurrentIndex(index);
}

void SearchFilter::updateCommands()
{
    m_searchBar->setText(m_text);
    // Delete and Backspace are enabled only while there is text to remove.
    m_delSearch->setEnabled(!m_text.isEmpty());
    m_bkSp->setEnabled(!m_text.isEmpty());
    m_searchFirst->setChecked(m_prefix);
    m_searchIn->setChecked(!m_prefix);
}

bool SearchFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A consumed character never reaches the view, so the view's own keyboard search does not
        // run. Other keys pass on.
        if (isTypedCharacter(key)) {
            typeCharacter(key->text().at(0));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
