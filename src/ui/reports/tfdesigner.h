#pragma once

#include "common/commandset.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReportDocument;
class ReportError;
class ReportObject;
class ReportPreview;

// "Дизайнер": the template of a printout as text beside its pages, laid out from the report's
// data a moment after the user stops typing. A fault of the template is shown with its line and
// column under the text, the preview keeping the last pages that could be made. The data's
// names are listed beside the text; a double click puts one in at the cursor.
//
// The report object follows the files: a template opened or saved becomes its template and its
// file name. Text that was not saved stays out of it; closing with such text asks first.
class TfDesigner : public QDialog
{
    Q_OBJECT

public:
    // templateFolder: where the open and save dialogs start, the kind's folder of templates.
    TfDesigner(ReportObject &report, const QString &templateFolder, QWidget *parent = nullptr);
    ~TfDesigner() override;

    QPlainTextEdit *editor() const { return m_editor; }
    ReportPreview *preview() const { return m_preview; }
    // Lays out the pages from the text now, without waiting for the pause in typing.
    void refreshPreview();
    bool isModified() const;

    void reject() override;

private:
    void buildCommands();
    void buildDataList();
    void openTemplate();
    bool save();
    bool saveAs();
    bool saveTo(const QString &path);
    bool mayDiscardChanges();
    void showFault(const ReportError &error);
    void clearFault();
    void insertName(QTreeWidgetItem *item);
    void updateCaption();

    ReportObject &m_report;
    const QString m_templateFolder;
    CommandSet m_actions;
    QPlainTextEdit *m_editor = nullptr;
    QTreeWidget *m_dataList = nullptr;
    ReportPreview *m_preview = nullptr;
    QLabel *m_fault = nullptr;
    QPushButton *m_goToFault = nullptr;
    QTimer *m_pause = nullptr;
    std::unique_ptr<ReportDocument> m_document;
};
