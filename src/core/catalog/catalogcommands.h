#pragma once

#include "catalogrow.h"

#include <QString>

class CatalogModel;
class Database;

// The values of a work or material that the item dialog collects.
struct CatalogItemValues
{
    QString name;
    QString edIzm;
    Money price;
};

// Every change of the price catalog. Each is written at once, in one transaction, and the model
// shows it after the commit; a failed statement throws StoreError and changes nothing.
class CatalogCommands
{
public:
    CatalogCommands(Database &db, CatalogModel &model);

    // Reads the whole catalog into the model.
    void reload();

    // A new section (tip 2 or 3) or work/material under a parent. Return the new row's Id.
    int addSection(int parentId, const QString &name, int tip);
    int addItem(int parentId, const CatalogItemValues &values);
    // A section's new name (its kind never changes), an item's new values.
    void renameSection(int id, const QString &name);
    void editItem(int id, const CatalogItemValues &values);
    // A second row of the same item, with the next free key. Returns it.
    int copyItem(int id);
    // Deletes an item, or a section with all its sections and items.
    void remove(int id);

    // Moving a row under another section by dragging it there.
    enum class MoveResult {
        Moved,
        Nothing,              // onto itself, onto a row below it, or where it already is
        OnlyItemsThere,       // a section dropped on a section of works and materials
        OnlySectionsThere,    // an item dropped on a section of sections (in the section tree)
        OnlySubsectionsThere  // the same, dropped in the list
    };
    MoveResult move(int id, int targetId, bool droppedOnSectionTree);

    // The row as the database holds it now, inside the caller's transaction. Refuses (StoreError)
    // unless it is still the row the window shows: another workstation may have deleted it, or
    // changed it, or a restored backup brought another row back under the key; a row of another
    // kind or name is not the one the user chose. requireSection also refuses a row that is no
    // section.
    static CatalogRow storedAsShown(Database &db, const CatalogRow &shown);
    static void requireSection(Database &db, const CatalogRow &shown);
    // The same refusal unless `row` is there with the kind and name of the row the user chose: a
    // window checks with it that its rows, re-read while a dialog was open, still show that row.
    static void requireSameRow(const CatalogRow *row, const CatalogRow &chosen);

private:
    // The row of the key as this window shows it; refuses when the window does not show it.
    CatalogRow shown(int id) const;
    void keepParent(CatalogRow &row) const;
    void insertRow(const CatalogRow &row);

    Database &m_db;
    CatalogModel &m_model;
};
