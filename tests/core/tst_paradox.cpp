/*
 * Tests ParadoxTable::read and TableFile against table files made in memory by ParadoxWriter. They
 * check that every field type round-trips, that text follows the header's code page, that the real
 * table layouts and multi-block files read back, and that format detection works. Damaged files
 * must be refused with a given reason and with the file name in the message. These damaged cases
 * are made by patching bytes of goodTable at fixed header and record offsets, and the last test
 * reads a table through a Cabinet archive.
 */
#include "archive/archiveerror.h"
#include "archive/cabinet.h"
#include "archive/paradoxtable.h"
#include "archive/tablefile.h"
#include "money/money.h"
#include "paradoxwriter.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

// Needed so that ArchiveError::Reason can serve as a QTest data column.
Q_DECLARE_METATYPE(ArchiveError::Reason)

using Field = ParadoxWriter::Field;
using Type = ParadoxWriter::Type;
using Fields = QList<ParadoxWriter::Field>;
// Lets a field list serve as a QTest data column in tableLayouts.
Q_DECLARE_METATYPE(Fields)

namespace {

// Offsets in a table file as pxlib writes it (a version 7 header).
constexpr qsizetype HeaderSizeAt = 0x02;
constexpr qsizetype RecordCountAt = 0x06;
constexpr qsizetype SecondEncryptionAt = 0x5C;
constexpr qsizetype FirstFieldTypeAt = 0x78;
// Bytes a data block holds before its first record; used to locate the Summa field in goodTable.
constexpr qsizetype BlockHeaderSize = 6;

// Wraps parsed Money in a QVariant; only literals that parse are passed.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Little-endian read: the bytes 0x00 0x08 give 0x0800 = 2048.
int u16(const QByteArray &bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
}

// Inverse of u16, low byte first; bits above 16 are dropped.
void setU16(QByteArray &bytes, qsizetype at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// Compares values as the reader gives them: Money by its exact count, all else as QVariant.
bool sameValue(const QVariant &read, const QVariant &written)
{
    // A Money value read back as any other type fails, even if it is numerically equal.
    if (written.metaType() == QMetaType::fromType<Money>())
        return read.metaType() == QMetaType::fromType<Money>() && read.value<Money>() == written.value<Money>();
    return read == written;
}

// Checks the row count, then each row's length, then each field. The message names the row and the
// field, where fields.value gives an empty name past the end.
void compareRows(const TableData &table, const QList<QVariantList> &rows)
{
    QCOMPARE(table.rows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(table.rows[r].size(), rows[r].size());
        for (qsizetype f = 0; f < rows[r].size(); ++f)
            QVERIFY2(sameValue(table.rows[r][f], rows[r][f]),
                     qPrintable(QStringLiteral("row %1 field %2: %3 for %4")
                                    .arg(r)
                                    .arg(table.fields.value(f))
                                    .arg(table.rows[r][f].toString(), rows[r][f].toString())));
    }
}

QStringList namesOf(const Fields &fields)
{
    QStringList names;
    for (const Field &field : fields)
        names.append(field.name);
    return names;
}

// A sample value of each type, different per row.
QVariant sampleValue(const Field &field, int row)
{
    switch (field.type) {
    // Cut to the field size so the value fits the field and can round-trip unchanged.
    case Type::Alpha: return QStringLiteral("Строка %1 «%2»").arg(row).arg(field.name).left(field.size);
    case Type::Short:
    case Type::Long:
    case Type::AutoInc: return row + 1;
    case Type::Money:
    case Type::Number:
    // Units are ten-thousandths: row 0 gives 123.4567, and row 1 gives 246.9134.
    case Type::Bcd: return QVariant::fromValue(Money::fromUnits(1234567 * (row + 1)));
    case Type::Logical: return row % 2 == 0;
    // Dates and times differ per row by one day or one second.
    case Type::Date: return QDate(2006, 3, 11).addDays(row);
    case Type::Time: return QTime(9, 30).addSecs(row);
    }
    return QVariant();
}

const Fields &everyType()
{
    // One field of each writer type. Summa is a BCD field with 4 decimals, and the static keeps
    // the returned reference valid.
    static const Fields fields = {
        {QStringLiteral("Un"), Type::AutoInc},         {QStringLiteral("Name"), Type::Alpha, 100},
        {QStringLiteral("Tip"), Type::Short},          {QStringLiteral("KodDoc"), Type::Long},
        {QStringLiteral("Price"), Type::Money},        {QStringLiteral("Kol"), Type::Number},
        {QStringLiteral("Summa"), Type::Bcd, 4},       {QStringLiteral("Flag"), Type::Logical},
        {QStringLiteral("DateD"), Type::Date},         {QStringLiteral("TimeD"), Type::Time},
    };
    return fields;
}

// A one-row table used as the base for the damaged variants and for format detection. Its record
// layout fixes the Summa offset computed below.
QByteArray goodTable()
{
    return ParadoxWriter::write(everyType(), {{1, QStringLiteral("Работы"), 2, 7, money("150.5"), money("2.25"),
                                               money("10.0001"), true, QDate(2006, 1, 2), QTime(8, 0)}});
}

} // namespace

class TestParadox : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeRoundTrips()
    {
        // BCD keeps digits a binary fraction cannot: 2^53 + 1 ten-thousandths.
        const QList<QVariantList> rows = {
            {1, QStringLiteral("Штукатурка стен «под покраску» — №5, м2"), 3, 42, money("1234.5678"), money("0.3333"),
             QVariant::fromValue(Money::fromUnits(9007199254740993)), true, QDate(2005, 12, 31), QTime(23, 59, 58)},
            {2, QStringLiteral("Ёлка"), -5, -100000, money("-0.01"), money("-12.5"), money("-0.0001"), false,
             QDate(1999, 1, 1), QTime(0, 0, 1)},
            // Zero is a value, distinct from an empty field.
            {3, QStringLiteral("0"), 0, 0, money("0"), money("0"), money("0"), false, QDate(2000, 2, 29), QTime(12, 0)},
            {4, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        };
        // Row 4 has only Un set, so every other type must read back as an empty value, distinct
        // from row 3's zeros.
        const TableData table = ParadoxTable::read(ParadoxWriter::write(everyType(), rows), QStringLiteral("T.DB"));
        QCOMPARE(table.fields, namesOf(everyType()));
        compareRows(table, rows);
        // Field lookup ignores case: "summa" finds Summa at index 6, and an unknown name gives -1.
        QCOMPARE(table.fieldIndex(u"summa"), 6);
        QCOMPARE(table.fieldIndex(u"Nothing"), -1);
    }

    void textFollowsTheCodePageOfTheHeader()
    {
        const Fields fields = {{QStringLiteral("Name"), Type::Alpha, 40}};
        const QList<QVariantList> rows = {{QStringLiteral("Ёмкость \"Жёлтая\" №3")}};
        // The same text must come back under both code pages, so the reader must take the code
        // page from the header.
        for (const int codePage : {1251, 866})
            compareRows(ParadoxTable::read(ParadoxWriter::write(fields, rows, codePage), QStringLiteral("T.DB")), rows);
    }

    void tableLayouts_data()
    {
        QTest::addColumn<Fields>("fields");
        // The program's own tables as the system it replaces kept them.
        QTest::newRow("BSmeta") << Fields{{QStringLiteral("Id"), Type::Long},
                                          {QStringLiteral("Nn"), Type::Long},
                                          {QStringLiteral("DateD"), Type::Date},
                                          {QStringLiteral("ObjectD"), Type::Alpha, 255},
                                          {QStringLiteral("TipWork"), Type::Alpha, 255},
                                          {QStringLiteral("Contractor"), Type::Alpha, 255},
                                          {QStringLiteral("Customer"), Type::Alpha, 255},
                                          {QStringLiteral("Brigade"), Type::Alpha, 255},
                                          {QStringLiteral("Skidka"), Type::Bcd, 4},
                                          {QStringLiteral("Premia"), Type::Bcd, 4},
                                          {QStringLiteral("Rashod"), Type::Bcd, 4},
                                          {QStringLiteral("Valuta"), Type::Short},
                                          {QStringLiteral("ValutaCourse"), Type::Bcd, 4},
                                          {QStringLiteral("NDS"), Type::Bcd, 4}};
        QTest::newRow("BContent") << Fields{{QStringLiteral("IdSmeta"), Type::Long}, {QStringLiteral("Id"), Type::Long},
                                            {QStringLiteral("ParentD"), Type::Long}, {QStringLiteral("Name"), Type::Alpha, 255},
                                            {QStringLiteral("EdIzm"), Type::Alpha, 30}, {QStringLiteral("Kol"), Type::Money},
                                            {QStringLiteral("Price"), Type::Money}, {QStringLiteral("Tip"), Type::Short},
                                            {QStringLiteral("Koef"), Type::Money}, {QStringLiteral("KoefOut"), Type::Money},
                                            {QStringLiteral("IdOrder"), Type::Long}};
        // The older version's tables.
        QTest::newRow("GrTov") << Fields{{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("Name"), Type::Alpha, 100},
                                         {QStringLiteral("Tip"), Type::Short}};
        QTest::newRow("SprTov") << Fields{{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("Gr"), Type::Long},
                                          {QStringLiteral("Name"), Type::Alpha, 255}, {QStringLiteral("EdIzm"), Type::Alpha, 20},
                                          {QStringLiteral("Price"), Type::Money}};
        QTest::newRow("BDoc") << Fields{{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("KodDoc"), Type::Long},
                                        {QStringLiteral("Tovar"), Type::Long}, {QStringLiteral("Kol"), Type::Number},
                                        {QStringLiteral("Price"), Type::Money}, {QStringLiteral("PriceRec"), Type::Money}};
        QTest::newRow("BDocKoef") << Fields{{QStringLiteral("KodDoc"), Type::Long}, {QStringLiteral("NameKoef"), Type::Alpha, 100},
                                            {QStringLiteral("Koef"), Type::Number}};
        QTest::newRow("Docum") << Fields{{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("Nn"), Type::Long},
                                         {QStringLiteral("DateSmeta"), Type::Date}, {QStringLiteral("ObjectD"), Type::Alpha, 255},
                                         {QStringLiteral("WorkD"), Type::Alpha, 255}, {QStringLiteral("NameP"), Type::Alpha, 255},
                                         {QStringLiteral("Org"), Type::Long}, {QStringLiteral("Podr"), Type::Long},
                                         {QStringLiteral("SumRashod"), Type::Money}, {QStringLiteral("Summa1"), Type::Money},
                                         {QStringLiteral("Summa2"), Type::Money}};
        QTest::newRow("SprOrg") << Fields{{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("Mnemokod"), Type::Alpha, 100}};
        QTest::newRow("Oplata") << Fields{{QStringLiteral("Un"), Type::Long}, {QStringLiteral("DateD"), Type::Date},
                                          {QStringLiteral("KodDoc"), Type::Long}, {QStringLiteral("Summa"), Type::Money},
                                          {QStringLiteral("Prim"), Type::Alpha, 100}};
    }

    void tableLayouts()
    {
        QFETCH(Fields, fields);
        QList<QVariantList> rows;
        // Three rows per layout, each with different sample values.
        for (int r = 0; r < 3; ++r) {
            QVariantList row;
            for (const Field &field : fields)
                row.append(sampleValue(field, r));
            rows.append(row);
        }
        const TableData table = ParadoxTable::read(ParadoxWriter::write(fields, rows), QStringLiteral("T.DB"));
        QCOMPARE(table.fields, namesOf(fields));
        compareRows(table, rows);
    }

    void recordsAcrossManyBlocksKeepTheirOrder()
    {
        const Fields fields = {{QStringLiteral("Un"), Type::Long}, {QStringLiteral("Name"), Type::Alpha, 200}};
        QList<QVariantList> rows;
        // 1000 records of 4 + 200 bytes need more than ten blocks, which the size check confirms.
        for (int i = 0; i < 1000; ++i)
            rows.append({i, QStringLiteral("Позиция %1").arg(i)});
        const QByteArray bytes = ParadoxWriter::write(fields, rows);
        QVERIFY(bytes.size() > 10 * 16384);  // blocks of 16 KiB
        compareRows(ParadoxTable::read(bytes, QStringLiteral("T.DB")), rows);

        // A table with no rows still yields its field names.
        const TableData empty = ParadoxTable::read(ParadoxWriter::write(fields, {}), QStringLiteral("E.DB"));
        QCOMPARE(empty.fields, namesOf(fields));
        QVERIFY(empty.rows.isEmpty());
    }

    void damagedTablesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ArchiveError::Reason>("reason");
        using R = ArchiveError::Reason;
        const QByteArray good = goodTable();
        // Read from the file itself, so the offsets below follow the writer's header size.
        const int headerSize = u16(good, HeaderSizeAt);

        // The file ends partway into the first data block.
        QTest::newRow("data block cut off") << good.left(headerSize + 100) << R::DamagedTable;
        QTest::newRow("only the first bytes") << good.left(0x60) << R::DamagedTable;
        QByteArray count = good;
        // The header claims two records while the blocks hold one.
        count[RecordCountAt] = 2;
        QTest::newRow("record count differs from the blocks") << count << R::DamagedTable;
        QByteArray loop = good;
        setU16(loop, headerSize, 1);  // the first block names itself as the next one
        QTest::newRow("block chain loops") << loop << R::DamagedTable;
        QByteArray type = good;
        // A field type byte that the reader does not know.
        type[FirstFieldTypeAt] = char(0x30);
        QTest::newRow("unknown field type") << type << R::DamagedTable;
        QByteArray width = good;
        width[FirstFieldTypeAt + 1] = char(8);  // an autoincrement field of 8 bytes
        QTest::newRow("field size against its type") << width << R::DamagedTable;
        QByteArray header = good;
        // The header size points past the end of the file.
        setU16(header, HeaderSizeAt, 0xF000);
        QTest::newRow("header longer than the file") << header << R::DamagedTable;
        QByteArray bcd = good;
        // Past the header and the block header come the record's fields Un 4, Name 100, Tip 2,
        // KodDoc 4, Price 8 and Kol 8, so Summa starts at that offset.
        const qsizetype summaAt = headerSize + BlockHeaderSize + 4 + 100 + 2 + 4 + 8 + 8;
        bcd[summaAt] = char(bcd[summaAt] + 1);  // one more decimal than the field has
        QTest::newRow("BCD value of another scale") << bcd << R::DamagedTable;
        QByteArray locked = good;
        // A non-zero byte here marks the table as encrypted, which the reader reports as its own
        // reason.
        locked[SecondEncryptionAt] = char(0x5A);
        QTest::newRow("password") << locked << R::EncryptedTable;
        // The writer can store year 10000, but the reader must refuse it.
        QTest::newRow("date after the year 9999")
            << ParadoxWriter::write({{QStringLiteral("DateD"), ParadoxWriter::Type::Date}}, {{QDate(10000, 1, 1)}})
            << R::DamagedTable;

        // Tiny records, all fields empty: a file of some 17 MB that would take more than half a
        // gigabyte held whole.
        QList<ParadoxWriter::Field> narrow;
        for (int i = 1; i <= 255; ++i)
            narrow.append({QStringLiteral("F%1").arg(i), ParadoxWriter::Type::Alpha, 1});
        // (MaxValues / 255 + 1) rows of 255 fields give more than MaxValues values, so the reader
        // must stop with TooLarge.
        const QByteArray many =
            ParadoxWriter::writeRepeated(narrow, QVariantList(narrow.size()),
                                         ParadoxTable::MaxValues / narrow.size() + 1);
        QTest::newRow("more values than a table may hold") << many << R::TooLarge;
    }

    void datesOfTheYears1To9999()
    {
        // The first and last dates of the range read back exactly.
        const QList<QVariantList> rows{{QDate(1, 1, 1)}, {QDate(9999, 12, 31)}};
        compareRows(ParadoxTable::read(ParadoxWriter::write({{QStringLiteral("DateD"), ParadoxWriter::Type::Date}}, rows),
                                       QStringLiteral("D.DB")),
                    rows);
    }

    void damagedTablesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ArchiveError::Reason, reason);
        try {
            // The name passed here must appear in the error message.
            ParadoxTable::read(bytes, QStringLiteral("SprTov.DB"));
            QFAIL("the table was read");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), reason);
            QVERIFY2(error.message().contains(QStringLiteral("«SprTov.DB»")), qPrintable(error.fullText()));
        }
    }

    void formatIsRecognisedByContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BSmeta.DB"));
        {
            // A named connection leaves the default one alone, and the inner scope ends db before
            // removeDatabase, as QSqlDatabase requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sniff"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("create table BSmeta (Id integer)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sniff"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sqlite = file.readAll();

        // Detection looks only at the bytes, not at the .DB file name.
        QCOMPARE(TableFile::detect(sqlite), TableFile::Format::Sqlite);
        QCOMPARE(TableFile::detect(goodTable()), TableFile::Format::Paradox);
        QCOMPARE(TableFile::detect(QByteArray("Корвена 2.5\r\n")), TableFile::Format::Unknown);
        QCOMPARE(TableFile::detect(QByteArray(4096, '\0')), TableFile::Format::Unknown);
        // A 15-byte prefix of the SQLite file is too short to be recognised.
        QCOMPARE(TableFile::detect(sqlite.left(15)), TableFile::Format::Unknown);
        try {
            // require throws NotTable for bytes of no known format, naming the file.
            TableFile::require(QByteArray("MZ executable"), QStringLiteral("Oplata.DB"));
            QFAIL("accepted");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), ArchiveError::Reason::NotTable);
            QVERIFY(error.message().contains(QStringLiteral("«Oplata.DB»")));
        }
    }

    void olderBackupReadsThroughBothLayers()
    {
        // An archive as the older version made it: the version line, then Paradox tables.
        const Fields groups = {{QStringLiteral("Un"), Type::AutoInc}, {QStringLiteral("Name"), Type::Alpha, 100},
                               {QStringLiteral("Tip"), Type::Short}};
        const QList<QVariantList> groupRows = {{1, QStringLiteral("Отделочные работы"), 2},
                                               {2, QStringLiteral("Краски"), 1}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Корвена 2006.rdb"));
        Cabinet::write(path, {ArchiveEntry(QStringLiteral("version.txt"), QStringLiteral("Корвена 2.5\r\n").toUtf8()),
                              ArchiveEntry(QStringLiteral("GrTov.DB"), ParadoxWriter::write(groups, groupRows))});

        // Entries come back in the order written, with the version line first.
        const QList<ArchiveEntry> entries = Cabinet::read(path);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name(), QStringLiteral("version.txt"));
        // require returns the detected format when it accepts the bytes.
        QCOMPARE(TableFile::require(entries[1].data(), entries[1].name()), TableFile::Format::Paradox);
        const TableData table = ParadoxTable::read(entries[1].data(), entries[1].name());
        QCOMPARE(table.fields, namesOf(groups));
        compareRows(table, groupRows);
    }
};

QTEST_GUILESS_MAIN(TestParadox)
#include "tst_paradox.moc"
