#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Writes Paradox tables (.DB) through pxlib the way the system this program replaces kept them:
// text in Windows-1251, money as BCD or as the binary money type, dates, NULLs. Only the tests
// write such files, to make reference-style archives.
class ParadoxWriter
{
public:
    enum class Type { Alpha, Short, Long, AutoInc, Money, Number, Bcd, Logical, Date, Time };

    struct Field
    {
        QString name;
        Type type;
        int size = 0;  // width of an alpha field; decimals of a BCD field
    };

    // Values per row in field order: QString, int, Money (for money, number and BCD), bool,
    // QDate, QTime; a null QVariant writes an empty field. Text is encoded in the code page
    // (1251 or 866) that the header names.
    static QByteArray write(const QList<Field> &fields, const QList<QVariantList> &rows, int codePage = 1251);
    // A table of `count` copies of one row, without holding them all.
    static QByteArray writeRepeated(const QList<Field> &fields, const QVariantList &row, qsizetype count);

private:
    using RowAt = std::function<const QVariantList &(qsizetype)>;
    static QByteArray writeRows(const QList<Field> &fields, qsizetype rowCount, const RowAt &rowAt, int codePage);
};
