#include "schema.h"

#include "database.h"

#include <QSet>
#include <QSqlQuery>

namespace {

QStringList createStatements(const Dialect &d)
{
    const QString money = d.moneyType();
    const auto text = [&d](int n) { return d.textType(n); };
    const QString content = QStringLiteral(
        "(IdSmeta INTEGER NOT NULL, Id INTEGER NOT NULL, ParentD INTEGER, Name %1, EdIzm %2, Kol %3, "
        "Price %3, Tip SMALLINT, Koef %3, KoefOut %3, IdOrder INTEGER, PRIMARY KEY (IdSmeta, Id))")
        .arg(text(FieldWidth::Name), text(FieldWidth::Unit), money);
    const QString koef = QStringLiteral(
        "(Id INTEGER NOT NULL, IdSmeta INTEGER NOT NULL, IdRec INTEGER, Name %1, Koef %2, PRIMARY KEY (IdSmeta, Id))")
        .arg(text(FieldWidth::KoefName), money);
    const QString finance = QStringLiteral(
        "(Un INTEGER NOT NULL, DateD DATE, KodDoc INTEGER NOT NULL, Summa %1, Prim %2, PRIMARY KEY (KodDoc, Un))")
        .arg(money, text(FieldWidth::Prim));
    return {
        QStringLiteral("CREATE TABLE BSmeta (Id INTEGER NOT NULL, Nn INTEGER, DateD DATE, ObjectD %1, TipWork %1, "
                       "Contractor %1, Customer %1, Brigade %1, Skidka %2, Premia %2, Rashod %2, Valuta SMALLINT, "
                       "ValutaCourse %2, NDS %2, PRIMARY KEY (Id))").arg(text(FieldWidth::Name), money),
        QStringLiteral("CREATE TABLE BContent ") + content,
        QStringLiteral("CREATE TABLE BKoef ") + koef,
        QStringLiteral("CREATE TABLE Catalog (Id INTEGER NOT NULL, ParentD INTEGER, Name %1, EdIzm %2, Price %3, "
                       "Tip SMALLINT, PRIMARY KEY (Id))").arg(text(FieldWidth::Name), text(FieldWidth::Unit), money),
        QStringLiteral("CREATE TABLE Oplata ") + finance,
        QStringLiteral("CREATE TABLE Rashod ") + finance,
        QStringLiteral("CREATE TABLE Presets (Id INTEGER NOT NULL, Name %1, PRIMARY KEY (Id))").arg(text(FieldWidth::Name)),
        QStringLiteral("CREATE TABLE BPresets ") + content,
        QStringLiteral("CREATE TABLE KPresets ") + koef,
        // The journal's totals read only the root lines; this index holds all they need.
        QStringLiteral("CREATE INDEX BContent_Totals ON BContent (Tip, IdSmeta, Price, Koef)"),
        // The journal's sums of payments and expenses read these alone.
        QStringLiteral("CREATE INDEX Oplata_Sums ON Oplata (KodDoc, Summa)"),
        QStringLiteral("CREATE INDEX Rashod_Sums ON Rashod (KodDoc, Summa)"),
        QStringLiteral("CREATE INDEX BKoef_Line ON BKoef (IdSmeta, IdRec)"),
        // A coefficient of a section rewrites the KoefOut of its children by their parent.
        QStringLiteral("CREATE INDEX BContent_Parent ON BContent (IdSmeta, ParentD)"),
        QStringLiteral("CREATE INDEX Catalog_Parent ON Catalog (ParentD)"),
        QStringLiteral("CREATE INDEX BSmeta_Date ON BSmeta (DateD, Nn)"),
        QStringLiteral("CREATE TABLE meta (Name %1 NOT NULL, Value %2, PRIMARY KEY (Name))").arg(text(50), text(255)),
    };
}

} // namespace

namespace Schema {

QStringList mainTables()
{
    return {QStringLiteral("BContent"), QStringLiteral("BSmeta"),  QStringLiteral("BKoef"),
            QStringLiteral("Catalog"),  QStringLiteral("Oplata"),  QStringLiteral("Rashod"),
            QStringLiteral("Presets"),  QStringLiteral("BPresets"), QStringLiteral("KPresets")};
}

void create(Database &db)
{
    Transaction transaction(db);
    for (const QString &statement : createStatements(db.dialect()))
        db.exec(statement);
    db.exec(QStringLiteral("insert into meta (Name, Value) values (?, ?)"),
            {QStringLiteral("schema_version"), QString::number(Version)});
    const QString insertSection = QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (?, ?, ?, ?)");
    db.exec(insertSection, {1, 0, QStringLiteral("Все разделы"), 1});
    db.exec(insertSection, {2, 1, QStringLiteral("Работы"), 2});
    db.exec(insertSection, {3, 1, QStringLiteral("Материалы"), 2});
    transaction.commit();
}

bool hasMainTables(Database &db)
{
    QSet<QString> present;
    QSqlQuery query = db.exec(db.dialect().tableNamesQuery());
    while (query.next())
        present.insert(query.value(0).toString().toLower());
    for (const QString &table : mainTables()) {
        if (!present.contains(table.toLower()))
            return false;
    }
    return true;
}

} // namespace Schema
