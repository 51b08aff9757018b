/*
 * Shows HTML help pages from the :/help resources in one shared help window. The window is held in
 * a QPointer, which becomes null once the window is deleted on close. Each showTopic() call reuses
 * or rebuilds that window and loads the topic's page, falling back to page 0.
 */
#include "help.h"

#include "placement.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<QDialog> theHelpWindow;

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace Help {

QString pageFor(int topic)
{
    const QString page = readResource(QStringLiteral(":/help/%1.html").arg(topic));
    // Topic 7 without :/help/7.html gets :/help/0.html; if that page is missing too, the result is
    // empty.
    return page.isEmpty() ? readResource(QStringLiteral(":/help/0.html")) : page;
}

void showTopic(int topic)
{
    // A help window opened from a modal window belongs to it, or the modal window would block it;
    // otherwise to the journal, so that it never keeps the program running on its own.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = Placement::mainWindow();
    // A window under another owner is deleted. The QPointer then reads null, so the block below
    // rebuilds the window under the current owner.
    if (theHelpWindow && theHelpWindow->parentWidget() != owner)
        delete theHelpWindow;
    if (!theHelpWindow) {
        theHelpWindow = new QDialog(owner, Qt::Window);
        theHelpWindow->setObjectName(QStringLiteral("HelpWindow"));
        theHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
        theHelpWindow->setWindowTitle(QStringLiteral("Справка - Корвена 2009"));
        auto *browser = new QTextBrowser(theHelpWindow);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        // Relative links and images in the pages are looked up inside :/help.
        browser->setSearchPaths({QStringLiteral(":/help")});
        auto *layout = new QVBoxLayout(theHelpWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        Placement::resizeWithinScreen(theHelpWindow, {640, 520});
    }
    // Found by object name, since the window may have been built by an earlier call.
    auto *browser = theHelpWindow->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    browser->setHtml(pageFor(topic));
    theHelpWindow->show();
    theHelpWindow->raise();
    theHelpWindow->activateWindow();
}

void closeWindow()
{
    if (theHelpWindow)
        theHelpWindow->close();
}

} // namespace Help
