#pragma once

#include <QDialog>

class IniFile;
class QListWidget;
class QTableView;

// "Экспорт <title>": the format of the export and, through the save dialog, its file. The list
// is written as its window shows it: its filter and order, its shown columns with their captions
// and formats, every row.
class TfExportData : public QDialog
{
    Q_OBJECT

public:
    enum Format { Spreadsheet = 0, WebPage = 1 };

    TfExportData(IniFile &ini, const QString &title, const QTableView &list, QWidget *owner = nullptr);

    Format format() const;
    void setFormat(Format format);

    // "Выполнить" (Enter, F10): the save dialog, then the export to the chosen file; the dialog
    // closes with 1 also when the save dialog was cancelled.
    void execute();
    // "Отмена" (Esc, the close box): closes with 2.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The format a settings file names: "xlsx", "html", or an older choice ("xls", "htm", the
    // list's index); the spreadsheet for anything else.
    static Format formatNamed(const QString &stored);
    void storeFormat();

    IniFile &m_ini;
    QString m_title;
    const QTableView &m_list;
    QListWidget *m_formats;
};

// Shows the export dialog of the list centred on (x, y) and returns its result: 1 after
// "Выполнить", 2 after "Отмена".
int ExportGrid(QWidget *owner, IniFile &ini, const QString &title, const QTableView &list, int x, int y);
