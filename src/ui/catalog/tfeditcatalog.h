#pragma once

#include "common/formdialog.h"
#include "money/money.h"

#include <optional>

class Database;
class MoneyEdit;
class PickLineEdit;
class QLineEdit;

// The dialog of a catalog item, a work or material: name, unit and price. It only collects the
// values; the catalog stores them.
class TfEditCatalog : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { Add = 0, Edit = 1 };

    // In Add mode the boxes start empty whatever is passed; in Edit mode they show the values,
    // a zero price as well.
    TfEditCatalog(Database &db, Mode mode, Money price, const QString &edIzm, const QString &name,
                  QWidget *parent = nullptr);

    QString name() const;
    QString edIzm() const;
    // Nothing while the price box is empty; a price left as it was opened comes back exactly.
    std::optional<Money> price() const;

    // "Записать" (F10, the button, Enter in the price box): checks the name and the price in
    // this order, then closes with 1. A price of 0 and an empty unit are accepted.
    void confirm() override;

private:
    void pickUnit();

    Database &m_db;
    QLineEdit *m_name;
    PickLineEdit *m_edIzm;
    MoneyEdit *m_price;
};

// Opens the catalog item dialog centred on (x, y) (x = 1: on the screen); mode 0 creates, 1
// edits. The price is a count of ten-thousandths (Money::units()). Returns 1 when confirmed, then
// price, edizm and name receive the values; 2 when cancelled or closed, and all keep theirs.
int ShowEditCatalog(QWidget *owner, Database &db, int mode, int x, int y, qint64 &price, QString &edizm, QString &name);
