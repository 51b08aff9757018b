#pragma once

#include "archive/archiveentry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
struct TableLayout;

// What the tests of backups, restores, the catalog exchange and the older database share.

// A hash of each main table's rows read in key order, by table name: equal hashes, equal rows.
QMap<QString, QByteArray> tableHashes(Database &db);

// Rows in all nine tables, added to what is there: Cyrillic texts, empty fields, amounts with four
// places and below zero, dates. `estimates` estimates (keys from 1 on) of `lines` lines each, with
// payments, expenses and coefficients, a catalog and templates.
void fillAllTables(Database &db, int estimates = 3, int lines = 4);

// Inserts rows of QString, int, Money and QDate values (or nulls) in the layout's field order.
void insertRows(Database &db, const TableLayout &layout, const QList<QVariantList> &rows);

// A file read or written whole; a failure ends the test program.
QByteArray readFileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);

// The cabinet the program writes with these entries, as bytes.
QByteArray cabinetBytes(const QList<ArchiveEntry> &entries);

// "version.txt" with this line and CR LF, in Windows-1251 as the system this program replaces
// writes it.
ArchiveEntry versionEntry(const QString &line);

// A main table as a Paradox file of the system this program replaces: integers long, small
// integers short, texts alpha of the field's width, amounts BCD, dates. Rows as for insertRows.
QByteArray referenceTable(const TableLayout &layout, const QList<QVariantList> &rows);

// A database of the older version, as its backups held it: Paradox tables filled by the test.
// Rows hold the values of the fields below, in this order:
//   GrTov     Un, Name, Tip
//   SprTov    Un, Gr, Name, EdIzm, Price
//   BDoc      Un, KodDoc, Tovar, Kol, Price, PriceRec
//   BKoef     KodDoc, NameKoef, Koef
//   BDocKoef  KodDoc, NameKoef, Koef
//   Docum     Un, Nn, DateSmeta, ObjectD, WorkD, NameP, Org, Podr, SumRashod, Summa1, Summa2
//   SprOrg    Un, Mnemokod
//   Oplata, Rashod  Un, DateD, KodDoc, Summa, Prim
struct OlderArchive
{
    QMap<QString, QList<QVariantList>> rows;  // by table name ("GrTov" ...)
    QString version = QStringLiteral("Корвена 2.5");
    QStringList leftOut;                      // tables whose files the archive lacks

    QList<ArchiveEntry> entries() const;
    void write(const QString &path) const;
};
