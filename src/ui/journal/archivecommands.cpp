/*
 * Journal commands for backup, restore, loading an older database and catalog exchange. Each
 * command asks for a file through chooseFile, which uses the chooser given to setFileChooser or
 * else Qt's dialog, confirms when data will be replaced, and runs the work in runArchiveWork.
 * There, ProgressWindow shows a splash and busy cursor for the duration and the known error kinds
 * are reported. Afterwards the catalog window and the journal list are re-read as each command
 * needs, and a success message is shown.
 */
#include "archivecommands.h"

#include "archive/archiveerror.h"
#include "archive/catalogexchange.h"
#include "archive/olderdatabase.h"
#include "archive/rescuedb.h"
#include "archive/savedb.h"
#include "catalog/tfcatalog.h"
#include "common/documentsfolder.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfsplash.h"
#include "journal/journalfilter.h"
#include "settings/appcontext.h"
#include "tfmain.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>

namespace ArchiveCommands {

namespace {

const QString PleaseWait = QStringLiteral(" Подождите, пожалуйста...");

FileChooser &fileChooser()
{
    // One chooser for the whole program, empty until setFileChooser is called.
    static FileChooser chooser;
    return chooser;
}

// Qt's dialog, opening in the user's documents folder.
QString qtFileDialog(QWidget *parent, const FileDialog &request)
{
    const QString documents = documentsFolder();
    // The dialog opens in the documents folder with the request's title and filter.
    QFileDialog dialog(parent, request.title, documents, request.filter);
    const bool save = request.mode == FileDialog::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows a new file name; opening accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(QDir(documents).filePath(request.fileName));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // An empty string on cancel, or when nothing is selected; each command treats it as "do
    // nothing".
    return dialog.selectedFiles().value(0);
}

QString chooseFile(QWidget *parent, const FileDialog &request)
{
    // A chooser that was set takes precedence over Qt's dialog.
    return fileChooser() ? fileChooser()(parent, request) : qtFileDialog(parent, request);
}

FileDialog backupSaveDialog()
{
    // Fields in order: mode, title, suggested file name, filter, default suffix.
    return {FileDialog::Mode::Save, QStringLiteral("Сохранение данных"),
            QStringLiteral("Резервная копия Корвена 2009.rdb"),
            QStringLiteral("Резервная копия (*.rdb);;Все файлы (*.*)"), QStringLiteral("rdb")};
}

FileDialog backupOpenDialog(const QString &title)
{
    // No file is suggested when opening a backup.
    return {FileDialog::Mode::Open, title, QString(), QStringLiteral("Резервная копия (*.rdb)"), QStringLiteral("rdb")};
}

FileDialog exchangeDialog(FileDialog::Mode mode)
{
    const bool save = mode == FileDialog::Mode::Save;
    // Only saving suggests a name, derived from today's date.
    return {mode, save ? QStringLiteral("Сохранение данных") : QStringLiteral("Восстановление данных"),
            save ? CatalogExchange::defaultFileName(QDate::currentDate()) : QString(),
            QStringLiteral("Справочники (*.spr)"), QStringLiteral("spr")};
}

// The message window with its progress line and the busy cursor, both gone when the work ends,
// also when it fails.
class ProgressWindow
{
public:
    // The BusyCursor member is constructed before this body runs, so the cursor changes before the
    // splash opens.
    ProgressWindow(const QString &heading, const QString &text) { TfSplash::open(heading, text + PleaseWait); }
    // The splash closes first, then the member's destructor restores the cursor.
    ~ProgressWindow() { TfSplash::closeCurrent(); }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    static ArchiveProgress progress()
    {
        // Each progress line the work reports is forwarded to the splash.
        return [](const QString &line) { TfSplash::progress(line); };
    }

private:
    BusyCursor m_cursor;
};

// Runs archive work under the progress window. A refused archive or a failed step is reported once
// the window is gone; true when the work completed.
template<typename Work>
bool runArchiveWork(const QString &heading, const QString &text, Work &&work)
{
    try {
        // Declared inside the try, so it is destroyed before any handler runs and error messages
        // appear after the splash is gone.
        const ProgressWindow window(heading, text);
        work(ProgressWindow::progress());
        return true;
    } catch (const ArchiveError &error) {
        // Archive errors go to a message window; store and money errors go through showError.
        // Other exceptions are not caught here.
        ShowMess(3, 0, 0, error.fullText(), QStringLiteral("Ошибка"));
    } catch (const StoreError &error) {
        showError(error.fullText());
    } catch (const MoneyError &error) {
        showError(error.message());
    }
    return false;
}

void saveBackup(AppContext &context, const QString &file)
{
    runArchiveWork(QStringLiteral("Резервная копия"), QStringLiteral("Сохранение базы данных в архив."),
                   [&](const ArchiveProgress &progress) {
                       // Writes into the temp folder from the context's folders and reports
                       // progress through the splash.
                       SaveDB(context.db(), file, context.folders().tempDir, progress);
                   });
}

// The list re-read with its last row current.
void reopenJournal(TfMain &journal)
{
    journal.refreshList();
    const int rows = journal.listModel()->rowCount();
    // On an empty list no current row is set.
    if (rows > 0)
        journal.setCurrentId(journal.listModel()->idAt(rows - 1));
}

void rereadCatalog()
{
    // Only an open catalog window is refreshed.
    if (TfCatalog *catalog = TfCatalog::current())
        catalog->refresh();
}

} // namespace

void setFileChooser(FileChooser chooser)
{
    // Replaces the chooser for every later command; an empty chooser restores Qt's dialog.
    fileChooser() = std::move(chooser);
}

void backup(TfMain &journal, AppContext &context)
{
    const QString file = chooseFile(&journal, backupSaveDialog());
    if (file.isEmpty())
        return;
    saveBackup(context, file);
    // The journal is re-read whether or not the backup succeeded.
    reopenJournal(journal);
}

void restore(TfMain &journal, AppContext &context)
{
    const QString file = chooseFile(&journal, backupOpenDialog(QStringLiteral("Восстановление данных")));
    if (file.isEmpty())
        return;
    // A restore replaces the current data, so it runs only after the user answers 1.
    if (ShowMess(2, 0, 0, QStringLiteral("Текущая база данных будет заменена данными из резервной копии. Восстановить данные?"),
                 QStringLiteral("Восстановление"))
        != 1)
        return;
    const bool restored = runArchiveWork(QStringLiteral("Восстановление"),
                                         QStringLiteral("Восстановление базы данных из резервной копии."),
                                         [&](const ArchiveProgress &progress) {
                                             RescueDB(context.db(), file, context.folders().tempDir, progress);
                                         });
    // The catalog is re-read only after a successful restore; the journal list is re-read in every
    // case.
    if (restored)
        rereadCatalog();
    reopenJournal(journal);
    if (restored)
        ShowMess(3, 0, 0, QStringLiteral("База данных восстановлена."), QStringLiteral("Сообщение"));
}

void loadOlder(TfMain &journal, AppContext &context)
{
    const QString title = QStringLiteral("Загрузка базы данных \"Корвена 2006\"");
    const QString file = chooseFile(&journal, backupOpenDialog(title));
    if (file.isEmpty())
        return;
    // Both the question and the final message are centred on the journal.
    const QPoint at = Placement::centreOf(&journal);
    if (ShowMess(2, at.x(), at.y(),
                 QStringLiteral("При загрузке текущая база данных будет очищена. Загрузить базу данных \"Корвена 2006\"?"),
                 title)
        != 1)
        return;
    const bool loaded = runArchiveWork(QStringLiteral("Загрузка"), QStringLiteral("Загрузка базы данных \"Корвена 2006\"."),
                                       [&](const ArchiveProgress &progress) {
                                           OlderDatabase::load(context.db(), file, progress);
                                       });
    // As in restore: catalog only on success, journal always.
    if (loaded)
        rereadCatalog();
    reopenJournal(journal);
    if (loaded)
        ShowMess(3, at.x(), at.y(), QStringLiteral("База данных загружена."), QStringLiteral("Загрузка завершена"));
}

void exportCatalog(TfMain &journal, AppContext &context)
{
    const QString file = chooseFile(&journal, exchangeDialog(FileDialog::Mode::Save));
    if (file.isEmpty())
        return;
    const bool written = runArchiveWork(QStringLiteral("Обмен данными"), QStringLiteral("Выгрузка справочников."),
                                        [&](const ArchiveProgress &progress) {
                                            CatalogExchange::exportTo(context.db(), file, context.folders().tempDir,
                                                                      progress);
                                        });
    // An export leaves the journal and catalog untouched; only success is announced.
    if (written) {
        const QPoint at = Placement::centreOf(&journal);
        ShowMess(3, at.x(), at.y(), QStringLiteral("Справочники выгружены."), QStringLiteral("Сообщение"));
    }
}

void importCatalog(TfMain &journal, AppContext &context)
{
    const QString file = chooseFile(&journal, exchangeDialog(FileDialog::Mode::Open));
    if (file.isEmpty())
        return;
    const QPoint at = Placement::centreOf(&journal);
    if (ShowMess(2, at.x(), at.y(), QStringLiteral("Справочники будут заменены новыми. Загрузить справочники в программу?"),
                 QStringLiteral("Обмен данными"))
        != 1)
        return;
    const bool loaded = runArchiveWork(QStringLiteral("Обмен данными"), QStringLiteral("Загрузка справочников."),
                                       [&](const ArchiveProgress &progress) {
                                           CatalogExchange::importFrom(context.db(), file, context.folders().tempDir,
                                                                       progress);
                                       });
    // An import re-reads the open catalog but not the journal list.
    if (loaded) {
        rereadCatalog();
        ShowMess(3, at.x(), at.y(), QStringLiteral("Справочники загружены."), QStringLiteral("Сообщение"));
    }
}

void backupOnExit(TfMain &journal, AppContext &context)
{
    const QString file = chooseFile(&journal, backupSaveDialog());
    // Unlike backup, the journal is not re-read afterwards.
    if (!file.isEmpty())
        saveBackup(context, file);
}

} // namespace ArchiveCommands
