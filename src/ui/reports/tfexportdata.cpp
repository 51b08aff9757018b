/*
 * Lets the user pick one of two export formats for a table view and writes the view's rows to a
 * file in that format. The constructor selects the format the settings file last stored and, from
 * then on, every change of selection is written back to the settings at once. "Выполнить" asks for
 * a file name, builds a GridTable from the view's model in its shown column order and hands it to
 * GridExport. ExportGrid creates the dialog, places it and runs it modally, returning the code
 * that execute or reject passes to done.
 */
#include "tfexportdata.h"

#include "common/messages.h"
#include "common/placement.h"
#include "common/savefilechooser.h"
#include "common/tfsplash.h"
#include "reports/gridexport.h"
#include "reports/gridtable.h"
#include "reports/reporterror.h"
#include "settings/inifile.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The chosen format with the save dialog's extension and filter, so the next export starts with
// the last format.
const Setting<QString> StoredFormat{"ExportData", "Format", QStringLiteral("xlsx")};
// Written together with the format on each change of selection, and read as the format only when
// no format key is present.
const Setting<QString> StoredExtension{"ExportData", "DefaultExt", QStringLiteral("xlsx")};
const Setting<QString> StoredFilter{"ExportData", "Filter", QString()};

struct FormatInfo
{
    QString caption;
    QString name;       // as stored
    QString extension;  // the save dialog's default
    QString filter;
};

// Any format other than WebPage gets the spreadsheet's entry; both entries are built once and live
// for the whole run.
const FormatInfo &infoOf(TfExportData::Format format)
{
    static const FormatInfo spreadsheet{QStringLiteral("Таблица Excel (XLSX)"), QStringLiteral("xlsx"),
                                        QStringLiteral("xlsx"), QStringLiteral("Таблица Excel (*.xlsx)")};
    static const FormatInfo webPage{QStringLiteral("Web-страница (HTML)"), QStringLiteral("html"), QStringLiteral("htm"),
                                    QStringLiteral("Web-страница HTML (*.htm *.html)")};
    return format == TfExportData::WebPage ? webPage : spreadsheet;
}

// The list's shown columns in the order shown.
QList<int> shownColumns(const QTableView &list)
{
    // Walks visual positions and maps each to its logical column, so columns the user dragged keep
    // their place on screen: if column 2 was dragged to the front, visual 0 gives logical 2 first.
    const QHeaderView *header = list.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

} // namespace

TfExportData::TfExportData(IniFile &ini, const QString &title, const QTableView &list, QWidget *owner)
    : QDialog(owner, Placement::FixedBorder), m_ini(ini), m_title(title), m_list(list)
{
    setObjectName(QStringLiteral("TfExportData"));
    setWindowTitle(QStringLiteral("Экспорт <") + title + u'>');

    m_formats = new QListWidget(this);
    m_formats->setObjectName(QStringLiteral("cbFormat"));
    m_formats->addItems({infoOf(Spreadsheet).caption, infoOf(WebPage).caption});
    // High enough for exactly two rows plus both frame edges and 4 pixels, so the list never needs
    // a scroll bar.
    m_formats->setFixedHeight(m_formats->sizeHintForRow(0) * 2 + 2 * m_formats->frameWidth() + 4);
    auto *label = new QLabel(QStringLiteral("Формат экспорта"), this);
    label->setBuddy(m_formats);

    auto *run = new QPushButton(QStringLiteral("Выполнить"), this);
    run->setObjectName(QStringLiteral("btnExecute"));
    // With autoDefault off, Enter is not taken by a focused button; it reaches keyPressEvent,
    // which runs the export.
    run->setAutoDefault(false);
    connect(run, &QPushButton::clicked, this, &TfExportData::execute);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &TfExportData::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_formats);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // Set before the row change is connected, so opening the dialog does not write the settings
    // back.
    setFormat(formatNamed(m_ini.contains(StoredFormat) ? m_ini.read(StoredFormat) : m_ini.read(StoredExtension)));
    // Each later change of the row stores the format, extension and filter through runReporting.
    connect(m_formats, &QListWidget::currentRowChanged, this, [this] { runReporting([this] { storeFormat(); }); });
    m_formats->setFocus();
}

TfExportData::Format TfExportData::formatNamed(const QString &stored)
{
    // Example: " HTML " becomes "html", starts with "htm" and gives WebPage; "1" is an older list
    // index; "xls" or an empty value gives Spreadsheet.
    const QString name = stored.trimmed().toLower();
    if (name == u"1" || name.startsWith(u"htm") || name.startsWith(u"web"))
        return WebPage;
    return Spreadsheet;
}

TfExportData::Format TfExportData::format() const
{
    // A row of -1, with nothing selected, counts as the spreadsheet.
    return m_formats->currentRow() == WebPage ? WebPage : Spreadsheet;
}

void TfExportData::setFormat(Format format)
{
    // The enum values are the rows of the list, so the format is used as the row directly.
    m_formats->setCurrentRow(format);
}

void TfExportData::storeFormat()
{
    const FormatInfo &info = infoOf(format());
    m_ini.write(StoredFormat, info.name);
    m_ini.write(StoredExtension, info.extension);
    m_ini.write(StoredFilter, info.filter);
}

void TfExportData::execute()
{
    const FormatInfo &info = infoOf(format());
    // The save dialog starts from the window's title as the name and the format's filter and
    // extension.
    const QString path =
        SaveFileChooser::choose(this, {QStringLiteral("Экспорт"), m_title, info.filter, info.extension});
    if (!path.isEmpty()) {
        BusyCursor busy;
        try {
            // The table takes the model's rows with only the shown columns, in their shown order,
            // and the title.
            const GridTable table = GridTable::fromModel(*m_list.model(), shownColumns(m_list), m_title);
            if (format() == WebPage)
                GridExport::writeHtml(table, path);
            else
                GridExport::writeXlsx(table, path);
        } catch (const ReportError &error) {
            // The detail follows on a line of its own only when it is not empty.
            showError(error.detail().isEmpty() ? error.message() : error.message() + u'\n' + error.detail());
        }
    }
    // Reached after a cancelled save dialog or a failed export too, so the caller gets 1 in every
    // case that passes through execute.
    done(1);
}

void TfExportData::reject()
{
    done(2);
}

void TfExportData::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F10:
        execute();
        return;
    default:
        // Other keys go to QDialog, whose Esc handling calls reject and so closes with 2.
        QDialog::keyPressEvent(event);  // Esc cancels
    }
}

int ExportGrid(QWidget *owner, IniFile &ini, const QString &title, const QTableView &list, int x, int y)
{
    TfExportData dialog(ini, title, list, owner);
    // Placed before exec so the dialog opens at the caller's point.
    Placement::place(&dialog, x, y);
    return dialog.exec();
}
