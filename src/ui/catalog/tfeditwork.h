#pragma once

#include "common/formdialog.h"
#include "money/money.h"

class Database;
class MoneyEdit;
class PickLineEdit;
class QAction;
class QLabel;

// The dialog of a work or material line: name, unit, quantity and price, with the line's total
// shown while typing. It only collects the values; the caller stores them.
class TfEditWork : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { Add = 0, Edit = 1 };

    // A zero quantity or price opens as an empty box.
    TfEditWork(Database &db, Mode mode, Money price, Money kol, const QString &edIzm, const QString &name,
               QWidget *parent = nullptr);

    QString name() const;
    QString edIzm() const;
    // The typed values; an empty box gives 0. After a confirmed dialog neither is 0.
    Money kol() const;
    Money price() const;

    // "Записать" (F10, the button, Enter in the price box): checks name, quantity and price in
    // this order, then closes with 1.
    void confirm() override;

    // The price catalog opened for choosing (on the given item); the chosen work or material's
    // name, unit and price come into the dialog and the focus goes to the quantity.
    void chooseFromCatalog(int itemId);
    // "Поиск в каталоге": the catalog opened on the item of the typed name, or the message that
    // there is none.
    void searchCatalog();

private:
    PickLineEdit *addNameBox(const QString &name);
    PickLineEdit *addUnitBox(const QString &edIzm);
    QLabel *addTotalLabel();
    void pickUnit();
    void updateTotal();

    Database &m_db;
    PickLineEdit *m_name;
    QAction *m_searchCatalog = nullptr;
    PickLineEdit *m_edIzm;
    MoneyEdit *m_kol;
    MoneyEdit *m_price;
    QLabel *m_total;
};

// Opens the line dialog centred on (x, y) (x = 1: on the screen); mode 0 adds, 1 edits. Amounts
// are counts of ten-thousandths (Money::units()). Returns 1 when confirmed, then price, kol,
// edizm and name receive the values; 2 when cancelled, and all keep theirs. With openCatalog the
// price catalog opens for choosing as soon as the dialog is shown.
int ShowEditWork(QWidget *owner, Database &db, int mode, int x, int y, qint64 &price, qint64 &kol, QString &edizm, QString &name,
                 bool openCatalog);
