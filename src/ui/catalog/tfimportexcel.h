#pragma once

#include "catalog/catalogrow.h"
#include "catalog/importmapping.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class Database;
class ImportItemsModel;
class ImportSheetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

// "Импорт из Excel": a supplier's price list into one section of works and materials of the
// catalog, in three steps. Page 1 chooses the file and reads it into a preview; page 2 maps its
// columns to the name, the unit and the price and makes the rows into items; page 3 shows the
// items, which may still be put right, and "Загрузить" adds them all to the catalog in one
// transaction. Nothing reaches the catalog before that. Result 1 when the items were added.
class TfImportExcel : public QDialog
{
    Q_OBJECT

public:
    // The file dialog of "Выбрать": the chosen file, or an empty text when the user cancelled.
    // Tests and benchmarks put their own chooser in its place; an empty one restores the dialog.
    using FileChooser = std::function<QString(QWidget *owner, const QString &startFolder)>;
    static void setFileChooser(FileChooser chooser);

    TfImportExcel(Database &db, const CatalogRow &section, QWidget *parent = nullptr);
    ~TfImportExcel() override;

    // The page shown: 1 the file, 2 the columns, 3 the items.
    int page() const;
    QString filePath() const { return m_path; }
    const ImportMapping &mapping() const { return m_mapping; }
    const ImportSheetModel &sheetModel() const { return *m_sheet; }
    const ImportItemsModel &itemsModel() const { return *m_items; }
    // The rows "Загрузить" added, as stored.
    const QList<CatalogRow> &loadedRows() const { return m_loaded; }

    // The commands: "Выбрать", "Дальше", "Назад", "Загрузить".
    void chooseFile();
    void next();
    void back();
    void load();
    // A choice in the box of a target: 0 "Не выбрано", i the sheet's column i.
    void chooseColumn(ImportMapping::Target target, int column);

private:
    QWidget *buildFilePage(const QString &heading);
    QWidget *buildColumnsPage(const QString &heading);
    QWidget *buildItemsPage(const QString &heading);
    QLabel *header(const char *name, const QString &text, QWidget *page) const;
    void showPage(int page);
    void readSheet();
    void makeItems();
    void fillColumnBoxes();
    void showPriceNote(int unreadable);
    void refuseFile(const QString &message);
    // Messages of this window, centred on it: kind 3 reports, kind 4 questions (true for "Да").
    void report(const QString &text, const QString &caption);
    bool ask(const QString &question);

    Database &m_db;
    CatalogRow m_section;
    QString m_path;
    ImportMapping m_mapping;
    QList<CatalogRow> m_loaded;

    ImportSheetModel *m_sheet;
    ImportItemsModel *m_items;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_file = nullptr;
    std::array<QComboBox *, ImportMapping::TargetCount> m_columnBoxes{};
    QTableView *m_sheetView = nullptr;
    QTableView *m_itemsView = nullptr;
    QLabel *m_priceNote = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_load = nullptr;
};

// Opens the wizard for the section of works and materials as the catalog window shows it, centred
// on the screen, and waits. Returns 1 when the rows were added to the catalog (then loaded, when
// given, receives them as stored), 2 when the user cancelled.
int ShowImportExcel(QWidget *owner, Database &db, const CatalogRow &section, QList<CatalogRow> *loaded = nullptr);
