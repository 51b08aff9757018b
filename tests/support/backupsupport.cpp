/*
 * Builds the data and reference bytes that backup and restore tests compare against. fillAllTables
 * writes rows of the current schema through insertRows, which shapes each value for binding with
 * boundValue. tableHashes reduces each table to a SHA-256 digest, so two databases can be compared
 * table by table. referenceTable and OlderArchive produce Paradox tables in the older system's
 * layout through ParadoxWriter, and Cabinet::write packs entries into an archive. A failed file
 * operation or insert ends the program through qFatal instead of returning an error.
 */
#include "backupsupport.h"

#include "archive/cabinet.h"
#include "money/money.h"
#include "paradoxwriter.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Turns a literal amount such as "-12.3456" into a QVariant holding Money; the parse result is
// dereferenced directly, so only literal amounts from this file are passed.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// A null money value becomes SqlValue::money of an empty amount, and any other null becomes a null
// QString-typed variant. Dates go through SqlValue::date, and every other value passes unchanged.
// insertRows then hands the result to db.boundForm.
QVariant boundValue(const Field &field, const QVariant &value)
{
    if (value.isNull())
        return field.type == FieldType::Money ? SqlValue::money({}) : QVariant(QMetaType::fromType<QString>());
    if (field.type == FieldType::Date)
        return SqlValue::date(value.toDate());
    return value;
}

using ParadoxFields = QList<ParadoxWriter::Field>;

// Looks up the Paradox layout of an older table by name. The map is built on the first call. A
// name it lacks yields an empty field list, because QMap::value returns a default.
ParadoxFields olderFields(const QString &table)
{
    using T = ParadoxWriter::Type;
    // The size defaults to 0 and is set only for Alpha fields, where it is the text width.
    const auto f = [](const char *name, T type, int size = 0) {
        return ParadoxWriter::Field{QString::fromLatin1(name), type, size};
    };
    static const QMap<QString, ParadoxFields> fields = {
        {QStringLiteral("GrTov"), {f("Un", T::AutoInc), f("Name", T::Alpha, 100), f("Tip", T::Short)}},
        {QStringLiteral("SprTov"),
         {f("Un", T::AutoInc), f("Gr", T::Long), f("Name", T::Alpha, 255), f("EdIzm", T::Alpha, 20), f("Price", T::Money)}},
        {QStringLiteral("BDoc"),
         {f("Un", T::AutoInc), f("KodDoc", T::Long), f("Tovar", T::Long), f("Kol", T::Number), f("Price", T::Money),
          f("PriceRec", T::Money)}},
        {QStringLiteral("BKoef"), {f("KodDoc", T::Long), f("NameKoef", T::Alpha, 100), f("Koef", T::Number)}},
        {QStringLiteral("BDocKoef"), {f("KodDoc", T::Long), f("NameKoef", T::Alpha, 100), f("Koef", T::Number)}},
        {QStringLiteral("Docum"),
         {f("Un", T::AutoInc), f("Nn", T::Long), f("DateSmeta", T::Date), f("ObjectD", T::Alpha, 255),
          f("WorkD", T::Alpha, 255), f("NameP", T::Alpha, 255), f("Org", T::Long), f("Podr", T::Long),
          f("SumRashod", T::Money), f("Summa1", T::Money), f("Summa2", T::Money)}},
        {QStringLiteral("SprOrg"), {f("Un", T::AutoInc), f("Mnemokod", T::Alpha, 100)}},
        {QStringLiteral("Oplata"),
         {f("Un", T::Long), f("DateD", T::Date), f("KodDoc", T::Long), f("Summa", T::Money), f("Prim", T::Alpha, 100)}},
        {QStringLiteral("Rashod"),
         {f("Un", T::Long), f("DateD", T::Date), f("KodDoc", T::Long), f("Summa", T::Money), f("Prim", T::Alpha, 100)}},
    };
    return fields.value(table);
}

} // namespace

// Each table in Schema::tables() is read with all its fields, ordered by its key columns, so the
// digest does not depend on insertion order. The digest is returned as hex under the table's name.
QMap<QString, QByteArray> tableHashes(Database &db)
{
    QMap<QString, QByteArray> hashes;
    for (const TableLayout &table : Schema::tables()) {
        QStringList names;
        for (const Field &field : table.fields)
            names.append(field.name);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QSqlQuery query = db.exec(QStringLiteral("select %1 from %2 order by %3")
                                      .arg(names.join(u','), table.name, table.key.join(u',')));
        while (query.next()) {
            for (int i = 0; i < names.size(); ++i) {
                const QVariant value = query.value(i);
                // Prefixing the type name keeps an int 5 and a string "5" apart. The 0x1f after
                // each value and the 0x1e after each row keep ("ab","c") apart from ("a","bc").
                const QString text = value.isNull() ? QStringLiteral("<null>")
                                                    : QString::fromLatin1(value.typeName()) + u':' + value.toString();
                hash.addData(text.toUtf8());
                hash.addData(QByteArrayView("\x1f"));
            }
            hash.addData(QByteArrayView("\x1e"));
        }
        hashes.insert(table.name, hash.result().toHex());
    }
    return hashes;
}

// Prepares one statement with a '?' for each layout field, then binds each row's values by
// position. Rows must therefore list their values in layout.fields order. A failed prepare or
// insert stops the program with the SQL error text.
void insertRows(Database &db, const TableLayout &layout, const QList<QVariantList> &rows)
{
    QStringList names;
    QStringList marks;
    for (const Field &field : layout.fields) {
        names.append(field.name);
        marks.append(QStringLiteral("?"));
    }
    QSqlQuery insert(db.connection());
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(layout.name, names.join(u','), marks.join(u','))))
        qFatal("prepare: %s", qPrintable(insert.lastError().text()));
    for (const QVariantList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            insert.bindValue(int(i), db.boundForm(boundValue(layout.fields[i], row[i])));
        if (!insert.exec())
            qFatal("insert into %s: %s", qPrintable(layout.name), qPrintable(insert.lastError().text()));
    }
}

// All rows are built in memory first, then inserted table by table inside one transaction that is
// committed after the last table. For each estimate e from 1 to `estimates` it adds one header, a
// root line with Id 1, `lines` lines, one coefficient, two payments and one expense. The catalog
// and template rows are fixed.
void fillAllTables(Database &db, int estimates, int lines)
{
    const auto table = [](const char *name) -> const TableLayout & { return *Schema::table(QLatin1String(name)); };
    const QVariant null;
    QList<QVariantList> headers, content, koef, payments, expenses;
    for (int e = 1; e <= estimates; ++e) {
        // The header fields vary with e. The number is e % 50 + 1. The date is 2009-01-01 plus e %
        // 700 days, so e=3 gives 2009-01-04. The customer is null when e is divisible by 3. The
        // amount 10.5 appears only for odd e.
        headers.append({e, e % 50 + 1, QDate(2009, 1, 1).addDays(e % 700),
                        QStringLiteral("Квартира № %1, ул. Ленина «Дом»").arg(e), QStringLiteral("Ремонт"),
                        QStringLiteral("ООО «Корвена»"), e % 3 == 0 ? null : QVariant(QStringLiteral("Иванов И. И.")),
                        QStringLiteral("Бригада %1").arg(e % 7), e % 2 ? money("10.5") : null, null,
                        money("-12.3456"), e % 6 + 1, money("30.1234"), money("18")});
        // The root line has Id 1 and ParentD 0; every work line below names it as its parent.
        content.append({e, 1, 0, QStringLiteral("Смета"), null, null, money("1234.5678"), 1, money("1"), money("1"), 1});
        for (int l = 0; l < lines; ++l) {
            // Line ids start at 2 because 1 is the root. For e=1 and l=0, the line has id 2, a
            // first amount of 10000 units and a second of 1505000 + 13 = 1505013 units.
            const int id = l + 2;
            content.append({e, id, 1, QStringLiteral("Работа %1 — «штукатурка»").arg(l), QStringLiteral("м²"),
                            QVariant::fromValue(Money::fromUnits(10000 + 37 * l)),
                            QVariant::fromValue(Money::fromUnits(1505000 + e * 13 + l)), 4, money("1.2"),
                            money("0.9999"), id});
        }
        koef.append({1, e, 2, QStringLiteral("Зимнее удорожание"), money("1.2")});
        payments.append({1, QDate(2009, 3, 6), e, money("300.5"), QStringLiteral("Аванс")});
        // The second payment has no date and no note, and its amount is -0.0001, the smallest
        // negative amount at four places.
        payments.append({2, null, e, money("-0.0001"), null});
        expenses.append({1, QDate(2009, 3, 7), e, money("99.99"), QStringLiteral("Материалы")});
    }
    // If an insert fails, insertRows ends the program before commit is reached.
    Transaction transaction(db);
    insertRows(db, table("BSmeta"), headers);
    insertRows(db, table("BContent"), content);
    insertRows(db, table("BKoef"), koef);
    insertRows(db, table("Oplata"), payments);
    insertRows(db, table("Rashod"), expenses);
    insertRows(db, table("Catalog"),
               {{10, 2, QStringLiteral("Отделка"), null, null, 3},
                {11, 10, QStringLiteral("Штукатурка стен"), QStringLiteral("м2"), money("150.5"), 4},
                {12, 3, QStringLiteral("Краски"), null, null, 3},
                {13, 12, QStringLiteral("Краска «Снежка»"), QStringLiteral("кг"), money("0.0001"), 4}});
    insertRows(db, table("Presets"), {{1, QStringLiteral("Ванная")}, {2, QStringLiteral("Кухня")}});
    insertRows(db, table("BPresets"),
               {{1, 1, 0, QStringLiteral("Смета"), null, null, money("0"), 1, money("1"), money("1"), 1},
                {2, 1, 0, QStringLiteral("Смета"), null, null, money("0"), 1, money("1"), money("1"), 1}});
    insertRows(db, table("KPresets"), {{1, 1, 1, QStringLiteral("Сложность"), money("1.15")}});
    transaction.commit();
}

// Reads the whole file; a file that cannot be opened stops the program.
QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Both a failed open and a short write count as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The archive is written to a temporary folder and read back whole before the folder is removed at
// the end of the scope.
QByteArray cabinetBytes(const QList<ArchiveEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.rdb"));
    Cabinet::write(path, entries);
    return readFileBytes(path);
}

ArchiveEntry versionEntry(const QString &line)
{
    // The line and a CR LF are encoded together as Windows-1251.
    return ArchiveEntry(QStringLiteral("version.txt"), QStringEncoder("windows-1251").encode(line + QStringLiteral("\r\n")));
}

// Maps each schema field type to a Paradox type. Money becomes BCD with 4 decimals, because the
// size of a Bcd field is its number of decimals. The rows pass unchanged to ParadoxWriter, so
// nulls become empty fields.
QByteArray referenceTable(const TableLayout &layout, const QList<QVariantList> &rows)
{
    using T = ParadoxWriter::Type;
    ParadoxFields fields;
    for (const Field &field : layout.fields) {
        switch (field.type) {
        case FieldType::Integer: fields.append({field.name, T::Long}); break;
        case FieldType::SmallInt: fields.append({field.name, T::Short}); break;
        case FieldType::Text: fields.append({field.name, T::Alpha, field.width}); break;
        case FieldType::Money: fields.append({field.name, T::Bcd, 4}); break;
        case FieldType::Date: fields.append({field.name, T::Date}); break;
        }
    }
    return ParadoxWriter::write(fields, rows);
}

// version.txt comes first, then the tables in a fixed order, skipping those named in leftOut. A
// table with no entry in rows gets an empty row list from QMap::value, so its .DB file has a
// header and no records.
QList<ArchiveEntry> OlderArchive::entries() const
{
    QList<ArchiveEntry> entries = {versionEntry(version)};
    for (const QString &table : {QStringLiteral("GrTov"), QStringLiteral("SprTov"), QStringLiteral("BDoc"),
                                 QStringLiteral("BKoef"), QStringLiteral("BDocKoef"), QStringLiteral("Docum"),
                                 QStringLiteral("SprOrg"), QStringLiteral("Oplata"), QStringLiteral("Rashod")}) {
        if (!leftOut.contains(table))
            entries.append(ArchiveEntry(table + QStringLiteral(".DB"), ParadoxWriter::write(olderFields(table), rows.value(table))));
    }
    return entries;
}

void OlderArchive::write(const QString &path) const
{
    Cabinet::write(path, entries());
}
