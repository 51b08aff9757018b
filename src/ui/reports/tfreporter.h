#pragma once

#include "common/commandset.h"

#include <QDialog>

#include <memory>

class AppContext;
class QLabel;
class QMenu;
class QToolBar;
class ReportDocument;
class ReportObject;
class ReportPreview;

// "Предварительный просмотр": the pages of one printout, with printing, zoom, paging, the
// exports and the designer of its template. Every page shown, printed or exported comes from one
// laid-out document. A template that cannot be filled leaves the window without pages: it says
// why in their place, and the designer is there to mend the template.
class TfReporter : public QDialog
{
    Q_OBJECT

public:
    TfReporter(AppContext &context, ReportObject &report, int kind, QWidget *parent = nullptr);
    ~TfReporter() override;

    // Fills the template with the report's data and lays out the pages anew. A template with a
    // fault is said to the user and shown in place of the pages.
    void prepare();

    ReportPreview *preview() const { return m_preview; }
    // The pages shown; nullptr when the template could not be filled.
    const ReportDocument *document() const { return m_document.get(); }
    // True once the report has been printed or exported.
    bool delivered() const { return m_delivered; }

private:
    struct Export;

    void buildCommands();
    void buildMenus();
    QToolBar *buildToolBar();
    void updateCommands();
    void updatePageIndicator();

    void print();
    void design();
    void exportTo(const Export &format);
    // Several pages go to pictures named after the chosen file ("смета_1.jpg" ...), and the save
    // dialog asked only about that name: pictures of those names already there are replaced only
    // when the user agrees.
    bool mayReplacePictures(const QString &path);
    QString proposedFileName(const QString &extension) const;

    AppContext &m_context;
    ReportObject &m_report;
    const int m_kind;
    CommandSet m_actions;
    QMenu *m_zoomMenu = nullptr;
    ReportPreview *m_preview = nullptr;
    QLabel *m_pageIndicator = nullptr;
    QLabel *m_zoomIndicator = nullptr;
    std::unique_ptr<ReportDocument> m_document;
    bool m_delivered = false;
};

// Opens the report host on the report object for a report kind, maximised and modal, and returns
// when the user closes it: 1 when the report was printed or exported, 2 otherwise. A report
// object that holds a template from no file first writes it to the kind's default template file
// (the file and the kind's template path last for this run; the settings file is not written).
int PreviewReport(QWidget *owner, AppContext &context, ReportObject &report, int kind);

// What a printout command runs: LoadReportTemplate, then PreviewReport. A template file that is
// there but cannot be read is said to the user, and the host does not open (2).
int ShowReport(QWidget *owner, AppContext &context, ReportObject &report, int kind);
