/*
 * Creates a window's commands as QActions that are children of the window and added to it, and
 * finds them later by object name among its direct children. Actions marked unwired are recorded
 * in m_unwired and disabled when created, and enable() keeps them disabled.
 */
#include "commandset.h"

#include <QAction>
#include <QWidget>

CommandSet::CommandSet(QWidget *window) : m_window(window)
{
}

QAction *CommandSet::add(const char *name, const QString &caption, const QKeySequence &key, bool wired)
{
    auto *action = new QAction(caption, m_window);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // WindowShortcut makes the key work wherever the focus is in the window.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (!wired) {
        m_unwired.insert(action);
        action->setEnabled(false);
    }
    m_window->addAction(action);
    return action;
}

QAction *CommandSet::operator[](const char *name) const
{
    // Only direct children are searched, which is where add() puts every action. An unknown name
    // asserts in debug builds and returns null otherwise.
    QAction *action = m_window->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT_X(action, "CommandSet", name);
    return action;
}

void CommandSet::enable(const char *name, bool on) const
{
    QAction *action = (*this)[name];
    action->setEnabled(on && isWired(action));
}
