#pragma once

#include <QKeySequence>
#include <QSet>
#include <QString>

class QAction;
class QWidget;

// The commands of a window, as actions named by their component names, with their keys working
// anywhere in the window. A command whose window the program does not have yet is "unwired": it
// stands in its menus and stays disabled whatever the enabling rules say.
class CommandSet
{
public:
    explicit CommandSet(QWidget *window);

    QAction *add(const char *name, const QString &caption, const QKeySequence &key = {}, bool wired = true);
    QAction *operator[](const char *name) const;
    // Enables a command when on, unless it is unwired.
    void enable(const char *name, bool on) const;
    bool isWired(const QAction *action) const { return !m_unwired.contains(action); }

private:
    QWidget *m_window;
    QSet<const QAction *> m_unwired;
};
