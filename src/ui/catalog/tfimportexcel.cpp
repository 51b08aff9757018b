/*
 * A three-page wizard that brings a spreadsheet into one catalog section. chooseFile reads the
 * whole file once, only to refuse a bad one early, and keeps its path. On page 1, next reads the
 * file again into the sheet model behind a progress window, keeps whatever of the mapping still
 * fits and refills the column boxes. Choices in those boxes change m_mapping and pass it to the
 * sheet model; on page 2, next converts the rows by that mapping into the items model, and load
 * writes the items and closes with 1. A newly chosen file clears the mapping and both models.
 */
#include "tfimportexcel.h"

#include "catalog/catalogimport.h"
#include "catalog/importitemsmodel.h"
#include "catalog/importsheetmodel.h"
#include "common/documentsfolder.h"
#include "common/fonts.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/placement.h"
#include "common/tfsplash.h"
#include "io/sheeterror.h"
#include "io/sheetreader.h"
#include "storage/storeerror.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 10;
// The starting width of every column of the sheet preview. Long titles are cut with an ellipsis,
// because the grid does not wrap.
constexpr int PreviewColumnWidth = 100;

// One chooser for the whole program, built on first use. It stays empty until setFileChooser gives
// it a function, and while it is empty chooseFile opens the system dialog instead.
TfImportExcel::FileChooser &fileChooser()
{
    static TfImportExcel::FileChooser chooser;
    return chooser;
}

QString chooseWithDialog(QWidget *owner, const QString &startFolder)
{
    // Both cases of each extension: the file dialog matches names exactly on this system.
    return QFileDialog::getOpenFileName(
        owner, QStringLiteral("Выбор таблицы"), startFolder,
        QStringLiteral("Таблицы (*.xls *.xlsx *.ods *.csv *.XLS *.XLSX *.ODS *.CSV);;"
                       "Таблица Excel (*.xls *.xlsx *.XLS *.XLSX);;"
                       "Таблица OpenDocument (*.ods *.ODS);;"
                       "Текст с разделителями CSV (*.csv *.CSV)"));
}

// The progress window of one step: open while it lives, closed also when the step fails.
class ProgressWindow
{
public:
    ProgressWindow(const QString &heading, const QString &text) { TfSplash::open(heading, text); }
    ~ProgressWindow() { TfSplash::closeCurrent(); }
    // Copying is deleted so that only one object can close the window. The destructor also runs
    // when an exception leaves the step's block, so a failed read never leaves the window open.
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Enter belongs to the grids' cells, never to a button.
    button->setAutoDefault(false);
    return button;
}

// A grid of one line per row: long texts are cut short with an ellipsis rather than wrapped.
QTableView *makeGrid(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of one font line plus 8 pixels, so every row is one line high
    // whatever it holds.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    return grid;
}

QLabel *makeText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // it may show the sheet's titles and the section's name
    label->setWordWrap(true);
    return label;
}

// "в 1 строке", "в 21 строке", "в 5 строках", "в 11 строках".
bool singular(int count)
{
    // For 21, 21 % 10 is 1 and 21 % 100 is 21, so the form is singular. For 11 and 111, count %
    // 100 is 11, so the form is plural. For 101 it is singular again.
    return count % 10 == 1 && count % 100 != 11;
}

} // namespace

void TfImportExcel::setFileChooser(FileChooser chooser)
{
    // Passing an empty function makes fileChooser() test false again, so chooseFile goes back to
    // chooseWithDialog.
    fileChooser() = std::move(chooser);
}

TfImportExcel::TfImportExcel(Database &db, const CatalogRow &section, QWidget *parent)
    : QDialog(parent), m_db(db),
      m_section(section), m_sheet(new ImportSheetModel(this)), m_items(new ImportItemsModel(this))
{
    setObjectName(QStringLiteral("TfImportExcel"));
    setWindowTitle(QStringLiteral("Импорт из Excel"));
    setMinimumSize(600, 440);
    Placement::resizeWithinScreen(this, {760, 540});

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgSteps"));
    // The pages go into the stack in this order, so stack index i is page i + 1. Both page() and
    // showPage rely on that.
    m_pages->addWidget(buildFilePage(QStringLiteral("Импорт в [%1]").arg(section.name)));
    m_pages->addWidget(buildColumnsPage(QStringLiteral("Загружаемые данные в [%1]").arg(section.name)));
    m_pages->addWidget(buildItemsPage(QStringLiteral("Загрузить в [%1]").arg(section.name)));

    m_back = makeButton(this, "btnBack", QStringLiteral("Назад"));
    m_next = makeButton(this, "btnNext", QStringLiteral("Дальше"));
    m_load = makeButton(this, "btnLoad", QStringLiteral("Загрузить"));
    QPushButton *cancel = makeButton(this, "btnCancel", QStringLiteral("Отмена"));
    connect(m_back, &QPushButton::clicked, this, &TfImportExcel::back);
    connect(m_next, &QPushButton::clicked, this, &TfImportExcel::next);
    connect(m_load, &QPushButton::clicked, this, &TfImportExcel::load);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_load);
    buttons->addSpacing(12);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { Help::showTopic(HelpTopic); });
    // A name emptied in a cell of page 3 is reported once the editor has closed, not from inside
    // the grid's commit.
    connect(m_items, &ImportItemsModel::nameRequired, this,
            [this] {
                // The message is shown through report, centred on the wizard.
                report(QStringLiteral("Поле \"Название\" обязательно для заполнения."), QStringLiteral("Ошибка"));
            },
            Qt::QueuedConnection);
    connect(m_items, &ImportItemsModel::unreadablePricesChanged, this, &TfImportExcel::showPriceNote);

    // This must come after the buttons are made, because showPage enables and shows them. The
    // price note starts hidden.
    showPriceNote(0);
    showPage(1);
}

TfImportExcel::~TfImportExcel() = default;

// ---- the pages ------------------------------------------------------------------------------

QLabel *TfImportExcel::header(const char *name, const QString &text, QWidget *page) const
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::heading(16));
    label->setWordWrap(true);
    return label;
}

QWidget *TfImportExcel::buildFilePage(const QString &heading)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgFile"));
    // The box is read-only, so only "Выбрать" can set the file. Its text is the file name without
    // the folder.
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("edFile"));
    m_file->setReadOnly(true);
    QPushButton *select = makeButton(page, "btnSelect", QStringLiteral("Выбрать"));
    connect(select, &QPushButton::clicked, this, &TfImportExcel::chooseFile);
    QPushButton *help = makeButton(page, "btnHelp", QStringLiteral("Справка"));
    connect(help, &QPushButton::clicked, this, [] { Help::showTopic(HelpTopic); });

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Таблица Excel"), page));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(select);
    auto *helpRow = new QHBoxLayout;
    helpRow->addWidget(makeText(QStringLiteral("Подробнее об импорте читайте в Справочном руководстве"), page), 1);
    helpRow->addWidget(help);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(header("lblHeader1", heading, page));
    layout->addWidget(makeText(
        QStringLiteral("Импорт выполняется в три этапа: импорт данных из таблицы Excel, приведение данных в формат "
                       "каталога и загрузку в каталог отформатированных данных.\n\n"
                       "Выберите таблицу Excel, содержащую список данных. Требования к загружаемому списку: список "
                       "должен представлять собой однородный массив данных без пропусков, в первой строке таблицы "
                       "должны размещаться названия полей."),
        page));
    layout->addSpacing(12);
    layout->addLayout(fileRow);
    layout->addWidget(makeText(QStringLiteral("После выбора таблицы нажмите кнопку 'Дальше'."), page));
    layout->addStretch();
    layout->addLayout(helpRow);
    return page;
}

QWidget *TfImportExcel::buildColumnsPage(const QString &heading)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgColumns"));
    auto *choices = new QGridLayout;
    // Gives one object name per target, indexed by the target's value, in the same order as the
    // loop.
    const char *boxNames[ImportMapping::TargetCount] = {"cbName", "cbIzm", "cbPrice"};
    for (int t = 0; t < ImportMapping::TargetCount; ++t) {
        const auto target = ImportMapping::Target(t);
        auto *caption = new QLabel(ImportMapping::caption(target), page);
        // Only the name's caption is bold, because it is the one field makeItems requires.
        if (target == ImportMapping::Name) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
        }
        // The colour of the target's column in the grid, as its key.
        auto *swatch = new QLabel(page);
        swatch->setFixedSize(16, 16);
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid palette(mid);")
                                  .arg(ImportMapping::colour(target).name()));
        auto *box = new QComboBox(page);
        box->setObjectName(QLatin1String(boxNames[t]));
        box->setMinimumWidth(220);
        box->setMaxVisibleItems(20);
        // QComboBox::activated fires only on a user's choice. The setCurrentIndex calls in
        // fillColumnBoxes and chooseColumn therefore never re-enter chooseColumn.
        connect(box, &QComboBox::activated, this, [this, target](int item) { chooseColumn(target, item); });
        // Indexed by the target's value, as chooseColumn and fillColumnBoxes look it up.
        m_columnBoxes[t] = box;
        choices->addWidget(swatch, t, 0);
        choices->addWidget(caption, t, 1);
        choices->addWidget(box, t, 2);
    }
    choices->setColumnStretch(3, 1);

    m_sheetView = makeGrid(page, "grData", m_sheet);
    m_sheetView->horizontalHeader()->setDefaultSectionSize(PreviewColumnWidth);
    // Scrolling by pixel instead of by column keeps wide sheets with many fixed-width columns easy
    // to move through.
    m_sheetView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(header("lblHeader2", heading, page));
    layout->addWidget(makeText(QStringLiteral("Приведите в соответствие загружаемые данные к полям каталога. Данные "
                                              "будут загружены в указанные поля. Примечание: поле \"Название\" "
                                              "является обязательным."),
                               page));
    layout->addLayout(choices);
    layout->addWidget(m_sheetView, 1);
    return page;
}

QWidget *TfImportExcel::buildItemsPage(const QString &heading)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pgItems"));
    m_priceNote = makeText(QString(), page);
    m_priceNote->setObjectName(QStringLiteral("lblPriceNote"));
    m_priceNote->setAutoFillBackground(true);
    QPalette marked = m_priceNote->palette();
    // The note gets the same colour as the items model's unreadable-price rows, so the note and
    // the marked rows match.
    marked.setColor(QPalette::Window, ImportItemsModel::unreadableColour());
    m_priceNote->setPalette(marked);
    m_priceNote->setMargin(4);

    m_itemsView = makeGrid(page, "grResult", m_items);
    QHeaderView *columns = m_itemsView->horizontalHeader();
    // The name column takes the spare width, while unit and price keep fixed widths.
    columns->setSectionResizeMode(ImportItemsModel::Name, QHeaderView::Stretch);
    columns->resizeSection(ImportItemsModel::EdIzm, 80);
    columns->resizeSection(ImportItemsModel::Price, 110);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(header("lblHeader3", heading, page));
    layout->addWidget(makeText(QStringLiteral("Список готов к импорту в каталог. Для загрузки нажмите кнопку "
                                              "\"Загрузить\"."),
                               page));
    layout->addWidget(m_priceNote);
    layout->addWidget(m_itemsView, 1);
    return page;
}

int TfImportExcel::page() const
{
    // Pages are counted from 1, while the stack counts from 0.
    return m_pages->currentIndex() + 1;
}

void TfImportExcel::showPage(int page)
{
    m_pages->setCurrentIndex(page - 1);
    // Back is off on page 1. "Дальше" is shown on pages 1 and 2 and "Загрузить" only on page 3, so
    // next and load never meet the page that does not use them.
    m_back->setEnabled(page > 1);
    m_next->setVisible(page < 3);
    m_load->setVisible(page == 3);
    if (page == 2)
        m_sheetView->setFocus();
    else if (page == 3)
        m_itemsView->setFocus();
}

// ---- messages -------------------------------------------------------------------------------

void TfImportExcel::report(const QString &text, const QString &caption)
{
    const QPoint at = Placement::centreOf(this);
    ShowMess(3, at.x(), at.y(), text, caption);
}

bool TfImportExcel::ask(const QString &question)
{
    const QPoint at = Placement::centreOf(this);
    // Only a return of 1 counts as "Да"; any other answer gives false.
    return ShowMess(4, at.x(), at.y(), question, QStringLiteral("Сообщение")) == 1;
}

// ---- page 1: the file -----------------------------------------------------------------------

void TfImportExcel::chooseFile()
{
    // The folder of the last file while it is still there, else the documents folder.
    const QString last = QFileInfo(m_path).absolutePath();
    // With no file chosen, or when the last file's folder has since gone, the start is the
    // documents folder. The emptiness check keeps an unset path from counting as a folder.
    const QString start = !m_path.isEmpty() && QFileInfo(last).isDir() ? last : documentsFolder();
    const FileChooser &chooser = fileChooser();
    // A chooser set through setFileChooser takes the place of the system dialog.
    const QString path = chooser ? chooser(this, start) : chooseWithDialog(this, start);
    // An empty path means the user cancelled. Everything stays as it was, including a file chosen
    // before.
    if (path.isEmpty())
        return;
    // The whole file is read now, so that one that cannot be imported (an empty first cell, a
    // damaged or foreign file) is refused before the user goes on.
    std::optional<SheetError> refusal;
    {
        BusyCursor busy;
        try {
            // The result is thrown away: readSheet reads the file again when the user goes on.
            SheetReader::readFile(path);
        } catch (const SheetError &error) {
            refusal = error;
        }
    }
    // The refusal is shown only after the block has ended, so the busy cursor is gone before the
    // message appears.
    if (refusal) {
        refuseFile(refusal->fullText());
        return;
    }
    m_path = path;
    m_file->setText(QFileInfo(path).fileName());
    // A new file clears the mapping and both models, so column targets and items of the old file
    // cannot carry over to it.
    m_mapping.clear();
    m_sheet->clear();
    m_items->clear();
    m_next->setEnabled(true);
}

void TfImportExcel::refuseFile(const QString &message)
{
    report(message, QStringLiteral("Ошибка"));
    // A refused file also forgets any file chosen before it, and "Дальше" stays disabled until a
    // readable one is chosen.
    m_path.clear();
    m_file->clear();
    m_next->setEnabled(false);
}

void TfImportExcel::next()
{
    // On page 3 next does nothing, since its button is hidden there.
    if (page() == 1)
        readSheet();
    else if (page() == 2)
        makeItems();
}

void TfImportExcel::back()
{
    // Going back keeps the models and the mapping. Going forward again redoes that page's step
    // from them.
    if (page() > 1)
        showPage(page() - 1);
}

void TfImportExcel::readSheet()
{
    if (m_path.isEmpty()) {
        report(QStringLiteral("Не выбрана таблица."), QStringLiteral("Ошибка"));
        return;
    }
    // Answering "Нет" leaves the wizard on page 1 with nothing read.
    if (!ask(QStringLiteral("Выполнить предварительную загрузку данных?")))
        return;
    std::optional<SheetError> failure;
    {
        BusyCursor busy;
        ProgressWindow progress(QStringLiteral("Выполняется загрузка.."),
                                QStringLiteral("Эта процедура может занять значительное время, в зависимости от "
                                               "объема данных и производительности компьютера.."));
        try {
            // The model receives the sheet only when takeSheet returns, so a failed read leaves
            // the previous preview in place. Each callback replaces the window's text, e.g.
            // "Загружено 200 из 1000".
            m_sheet->setSheet(CatalogImport::takeSheet(SheetReader::readFile(m_path), [](int done, int total) {
                TfSplash::progress(QStringLiteral("Загружено %1 из %2").arg(done).arg(total));
            }));
        } catch (const SheetError &error) {
            failure = error;
        }
    }
    if (failure) {
        // The message is shown after the progress window and busy cursor are gone, and the wizard
        // stays on page 1.
        report(failure->fullText(), QStringLiteral("Ошибка"));
        return;
    }
    // The columns keep their targets when the sheet still has them: the same file read again.
    m_mapping.keepWithin(m_sheet->columnCount());
    m_sheet->setMapping(m_mapping);
    // The boxes are refilled only after the mapping is trimmed, so their indices fit this sheet's
    // titles.
    fillColumnBoxes();
    showPage(2);
}

// ---- page 2: the columns --------------------------------------------------------------------

void TfImportExcel::fillColumnBoxes()
{
    // Item 0 is "Не выбрано", so box index i is sheet column i and its title is titles.at(i - 1).
    // With titles {A, B, C} the items are {Не выбрано, A, B, C}, and index 2 is column 2, B.
    QStringList choices{QStringLiteral("Не выбрано")};
    choices.append(m_sheet->sheet().titles);
    for (int t = 0; t < ImportMapping::TargetCount; ++t) {
        QComboBox *box = m_columnBoxes[t];
        box->clear();
        box->addItems(choices);
        box->setCurrentIndex(m_mapping.column(ImportMapping::Target(t)));
    }
}

void TfImportExcel::chooseColumn(ImportMapping::Target target, int column)
{
    QComboBox *box = m_columnBoxes[target];
    // Only 0 (none) up to the column count is accepted. Anything else, such as -1, changes
    // nothing.
    if (column < 0 || column > m_sheet->columnCount())
        return;
    // When choose refuses, the box goes back to the target's previous column and the message names
    // the column that was asked for.
    if (!m_mapping.choose(target, column)) {
        box->setCurrentIndex(m_mapping.column(target));
        report(QStringLiteral("Столбец ") + m_sheet->sheet().titles.at(column - 1) + QStringLiteral(" уже выбран."),
               QStringLiteral("Ошибка"));
        return;
    }
    box->setCurrentIndex(column);
    // The sheet model gets the new mapping, so the preview reflects the choice at once.
    m_sheet->setMapping(m_mapping);
}

void TfImportExcel::makeItems()
{
    // The required name is checked before the question is asked, so the user is not asked about a
    // conversion that cannot run.
    if (!m_mapping.isMapped(ImportMapping::Name)) {
        report(QStringLiteral("Не выбрано поле \"Название\"."), QStringLiteral("Ошибка"));
        return;
    }
    if (!ask(QStringLiteral("Перевести данные в формат каталога?")))
        return;
    QList<ImportedItem> items;
    {
        BusyCursor busy;
        ProgressWindow progress(QStringLiteral("Форматирование.."),
                                QStringLiteral("Выполняется перевод данных в формат каталога. Подождите.."));
        // Each sheet row is converted by the current mapping. Going back to page 2 and on again
        // converts anew from the sheet.
        items = CatalogImport::convert(m_sheet->sheet().rows, m_mapping);
    }
    // Going on with nothing would end in a load that adds nothing and says it has.
    if (items.isEmpty()) {
        // The two causes are told apart. A sheet with no data rows gets one message; otherwise the
        // name column had no names, and its title is named. For name column 3, that is
        // titles.at(2).
        const QString reason = m_sheet->rowCount() == 0
            ? QStringLiteral("В таблице нет строк под названиями полей: загружать нечего.")
            : QStringLiteral("В столбце %1 нет ни одного названия: загружать нечего. Выберите для поля \"Название\" "
                             "другой столбец.")
                  .arg(m_sheet->sheet().titles.at(m_mapping.column(ImportMapping::Name) - 1));
        report(reason, QStringLiteral("Ошибка"));
        return;
    }
    // The items model takes over the list. Cells on page 3 can still be edited there before
    // loading.
    m_items->setItems(std::move(items));
    showPage(3);
}

// ---- page 3: the items ----------------------------------------------------------------------

void TfImportExcel::showPriceNote(int unreadable)
{
    // A count of 0 hides the note. Otherwise singular picks the wording, e.g. 1 or 21 gives "в …
    // строке" and 5 gives "в … строках".
    m_priceNote->setVisible(unreadable > 0);
    if (unreadable == 0)
        return;
    m_priceNote->setText(
        singular(unreadable)
            ? QStringLiteral("Цена не распознана в %1 строке (она выделена цветом): эта строка будет загружена без "
                             "цены. Исправьте цену в таблице или оставьте её пустой.")
                  .arg(unreadable)
            : QStringLiteral("Цена не распознана в %1 строках (они выделены цветом): эти строки будут загружены без "
                             "цены. Исправьте цену в таблице или оставьте её пустой.")
                  .arg(unreadable));
}

void TfImportExcel::load()
{
    // load is public, so it also refuses outside page 3. Answering "Нет" keeps the wizard open.
    if (page() != 3 || !ask(QStringLiteral("Загрузить данные в каталог?")))
        return;
    std::optional<StoreError> failure;
    {
        BusyCursor busy;
        try {
            // m_loaded is set only when the whole load succeeds. On a StoreError the wizard stays
            // on page 3 with its items, and the user can try again.
            m_loaded = CatalogImport::load(m_db, m_section, m_items->items());
        } catch (const StoreError &error) {
            failure = error;
        }
    }
    if (failure) {
        report(failure->fullText(), QStringLiteral("Ошибка"));
        return;
    }
    report(QStringLiteral("Данные загружены."), QStringLiteral("Сообщение"));
    // 1 is the only result ShowImportExcel treats as loaded.
    done(1);
}

int ShowImportExcel(QWidget *owner, Database &db, const CatalogRow &section, QList<CatalogRow> *loaded)
{
    TfImportExcel wizard(db, section, owner);
    Placement::place(&wizard, 1, 0);
    // Any other result, including 0 from Cancel or closing the window, is reported as 2.
    if (wizard.exec() != 1)
        return 2;
    if (loaded)
        *loaded = wizard.loadedRows();
    return 1;
}
