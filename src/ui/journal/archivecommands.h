#pragma once

#include <QString>

#include <functional>

class AppContext;
class QWidget;
class TfMain;

// The journal's commands of backup and restore, catalog exchange and the older database, and the
// backup on exit: their file dialogs, questions, progress and messages around the archive
// operations of the core.
namespace ArchiveCommands {

// What one file dialog of these commands asks.
struct FileDialog
{
    enum class Mode { Save, Open };
    Mode mode = Mode::Open;
    QString title;
    QString fileName;       // proposed in the user's documents folder; empty for none
    QString filter;         // Qt's form: "Резервная копия (*.rdb);;Все файлы (*.*)"
    QString defaultSuffix;  // added to a name typed without one
};

// Shows the dialog and gives the chosen file, or an empty text when the user cancelled. The
// program's chooser is Qt's file dialog, which asks before a file is overwritten.
using FileChooser = std::function<QString(QWidget *parent, const FileDialog &dialog)>;

// Replaces the chooser (tests pass their files without a modal dialog); an empty one brings back
// Qt's file dialog.
void setFileChooser(FileChooser chooser);

// "Резервная копия базы данных" (Ctrl+S): the save dialog, the backup, the journal re-opened.
void backup(TfMain &journal, AppContext &context);
// "Восстановить базу данных": the open dialog, the question, the restore, the catalog window and
// the journal re-read, the report.
void restore(TfMain &journal, AppContext &context);
// "Загрузить базу данных 'Корвена 2006'".
void loadOlder(TfMain &journal, AppContext &context);
// "Выгрузить справочники".
void exportCatalog(TfMain &journal, AppContext &context);
// "Загрузить справочники".
void importCatalog(TfMain &journal, AppContext &context);
// The exit step's backup, when "Резервное копирование при выходе из программы" is on: the save
// dialog and the backup; cancelling skips it.
void backupOnExit(TfMain &journal, AppContext &context);

} // namespace ArchiveCommands
