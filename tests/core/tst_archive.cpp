/*
 * Exercises the cabinet archive used for backups: Cabinet::write builds a file from named entries,
 * Cabinet::read and readBytes return those entries in order, and Cabinet::extract writes each
 * entry to a file named by its position. Most hostile rows are made by writing a valid cabinet and
 * then patching its bytes at fixed header offsets, or swapping a stored name for one of equal byte
 * length, so that each row breaks one thing. Failures are checked through ArchiveError: its
 * reason, a message naming the file or the words a user sees, and a non-empty detail.
 */
#include "archive/archiveerror.h"
#include "archive/cabinet.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// Lets ArchiveError::Reason be a QTest column type.
Q_DECLARE_METATYPE(ArchiveError::Reason)

namespace {

// Where the fixed parts of a cabinet lie: the header is 36 bytes, the one folder follows it.
constexpr qsizetype CabinetSizeAt = 8;      // size of the whole cabinet
constexpr qsizetype FilesOffsetAt = 16;     // offset of the first file record
// Count of file records, read by fileRecords as two little-endian bytes.
constexpr qsizetype FileCountAt = 28;
constexpr qsizetype CompressionAt = 42;     // compression of the first folder
// The compression value a written cabinet is expected to carry for its first folder; the hostile
// rows put 2 and 3 there instead.
constexpr quint8 MsZip = 1;

// Bytes from a generator seeded with seed, so the same seed always gives the same bytes and a test
// can rebuild the expected contents instead of storing them. Such bytes hardly compress, unlike
// runs of one repeated byte.
QByteArray pseudoRandom(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Reads four bytes from at as a little-endian number: the loop starts with the highest byte and
// shifts each one up, so bytes 10 27 00 00 give 0x2710, that is 10000.
quint32 readU32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The inverse of readU32, lowest byte first, so 10000 is written as 10 27 00 00; used to change
// one size in a copy of a cabinet without touching anything else.
void writeU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened ends the whole run through qFatal rather than failing one row.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Where the record of each file starts: 16 bytes of sizes, offsets and flags, then the name.
QList<qsizetype> fileRecords(const QByteArray &cabinet)
{
    QList<qsizetype> records;
    // The count is stored as two little-endian bytes, so it is assembled from the low byte and the
    // high byte shifted by 8.
    const int count = quint8(cabinet[FileCountAt]) | (quint8(cabinet[FileCountAt + 1]) << 8);
    // Only the first record's offset is stored; the rest are found by walking the records, as no
    // name length is kept.
    qsizetype at = readU32(cabinet, FilesOffsetAt);
    for (int i = 0; i < count; ++i) {
        records.append(at);
        // The search starts at at + 16 to skip the fixed part, whose bytes may include zeros; the
        // byte after the name's terminating null starts the next record.
        at = cabinet.indexOf('\0', at + 16) + 1;
    }
    return records;
}

// A cabinet written by the program, as bytes.
QByteArray cabinetOf(const QList<ArchiveEntry> &entries)
{
    // The cabinet goes into a temporary folder and is read back before dir removes that folder on
    // return.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rdb"));
    Cabinet::write(path, entries);
    return fileBytes(path);
}

// Replaces a stored name by another of the same byte length; names lie outside the checksummed
// data, so the cabinet stays valid but for the name.
QByteArray withName(QByteArray cabinet, QByteArrayView from, QByteArrayView to)
{
    // Equal lengths keep every byte after the name at its old offset, so the header and the
    // records need no change.
    Q_ASSERT(from.size() == to.size());
    // Only the first occurrence is replaced, so the name searched for must not appear earlier in
    // the cabinet's bytes.
    const qsizetype at = cabinet.indexOf(from);
    Q_ASSERT(at > 0);
    cabinet.replace(at, to.size(), to.toByteArray());
    return cabinet;
}

QList<ArchiveEntry> backupLike()
{
    // abcx.DB and abcy.DB have the same length, so hostile rows can respell one as the other to
    // make a duplicate; the contents differ in size from a short text to 5000 bytes.
    return {ArchiveEntry(QStringLiteral("version.txt"), QStringLiteral("Корвена 3.0\r\n").toUtf8()),
            ArchiveEntry(QStringLiteral("BSmeta.DB"), pseudoRandom(5000, 1)),
            ArchiveEntry(QStringLiteral("abcx.DB"), pseudoRandom(3000, 2)),
            ArchiveEntry(QStringLiteral("abcy.DB"), pseudoRandom(100, 3))};
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsNamesOrderAndBytes()
    {
        // Not in alphabetical order, Cyrillic names, an empty entry and entries spanning many
        // 32 KiB blocks, compressible and not.
        const QList<ArchiveEntry> entries = {
            ArchiveEntry(QStringLiteral("version.txt"), QStringLiteral("Корвена 3.0\r\n").toUtf8()),
            ArchiveEntry(QStringLiteral("ZContent.DB"), pseudoRandom(200000, 7)),
            ArchiveEntry(QStringLiteral("Справочник товаров.DB"), QByteArray(150000, 'a')),
            ArchiveEntry(QStringLiteral("Empty.DB"), QByteArray()),
            ArchiveEntry(QStringLiteral("BSmeta.DB"), QStringLiteral("Смета № 1").toUtf8()),
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Резервная копия.rdb"));
        Cabinet::write(path, entries);
        // A written cabinet names MS-ZIP for its first folder; LZX and Quantum are refused on
        // reading further below.
        QCOMPARE(quint8(fileBytes(path).at(CompressionAt)), MsZip);

        const QList<ArchiveEntry> read = Cabinet::read(path);
        QCOMPARE(read.size(), entries.size());
        // Order is part of the result: entries are compared by position, not looked up by name.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(read[i].name(), entries[i].name());
            QVERIFY2(read[i].data() == entries[i].data(), qPrintable(entries[i].name()));
        }
        // readBytes reads the same cabinet from memory; entry 1 is 200000 random bytes spanning
        // several 32 KiB blocks.
        QCOMPARE(Cabinet::readBytes(fileBytes(path)).at(1).data(), entries[1].data());
    }

    void extractingWritesEachEntryUnderItsPosition()
    {
        // A Windows-1251 name without the UTF flag: decoded for the caller, never used as a path.
        const QByteArray cp1251 = QStringEncoder("windows-1251").encode(QStringLiteral("Смета.DB"));
        // The cabinet is written with a placeholder of eight bytes, the length of the encoded
        // name, which then replaces it.
        const QByteArray cabinet = withName(cabinetOf({ArchiveEntry(QStringLiteral("version.txt"), QByteArray("v")),
                                                       ArchiveEntry(QStringLiteral("xxxxx.DB"), pseudoRandom(70000, 4))}),
                                            "xxxxx.DB", cp1251);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rdb"));
        writeFile(path, cabinet);
        const QString folder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        // extract names the files entry1, entry2 and so on by position, so a stored name never
        // reaches the file system and is only returned, decoded, in name.
        const QList<Cabinet::ExtractedFile> files = Cabinet::extract(path, folder);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[1].name, QStringLiteral("Смета.DB"));
        QCOMPARE(files[1].path, QDir(folder).filePath(QStringLiteral("entry2")));
        QCOMPARE(fileBytes(files[1].path), pseudoRandom(70000, 4));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("entry1"), QStringLiteral("entry2")}));

        // A refused archive writes nothing.
        writeFile(path, withName(cabinetOf({ArchiveEntry(QStringLiteral("abcx.DB"), QByteArray("x"))}), "abcx.DB", "../x.DB"));
        const QString other = dir.filePath(QStringLiteral("other"));
        QDir().mkpath(other);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, Cabinet::extract(path, other));
        // The output folder stays empty and nothing appears in its parent, so the unsafe name is
        // found before any entry is written.
        QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.DB"))));
    }

    void writingReplacesAnExistingFileAndLeavesNoScratch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.spr"));
        writeFile(path, QByteArray("old contents"));
        // b.spr already exists; write replaces it, and afterwards only b.spr is in the folder, so
        // any scratch file used on the way is gone.
        Cabinet::write(path, {ArchiveEntry(QStringLiteral("version.txt"), QByteArray("v"))});
        QCOMPARE(Cabinet::read(path).size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.spr")});
    }

    void writeFailureLeavesTheTargetAndSaysWhy()
    {
        QTemporaryDir dir;
        // The folder in this path does not exist, so the write has to fail.
        const QString path = dir.filePath(QStringLiteral("missing/c.rdb"));
        try {
            Cabinet::write(path, backupLike());
            QFAIL("written into a missing folder");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), ArchiveError::Reason::CannotWrite);
            // The message names the target file, and the detail carries the reason given by the
            // system; no file is left at the target path.
            QVERIFY(error.message().contains(QStringLiteral("c.rdb")));
            QVERIFY(!error.detail().isEmpty());
        }
        QVERIFY(!QFile::exists(path));
    }

    void writeRefusesUnsafeAndDuplicateNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<ArchiveError::Reason>("reason");
        // Names are checked before anything is written: a parent folder, a forward-slash subfolder
        // and an empty name are each unsafe.
        QTest::newRow("parent") << QStringList{QStringLiteral("../x.DB")} << ArchiveError::Reason::UnsafeName;
        QTest::newRow("subfolder") << QStringList{QStringLiteral("sub/x.DB")} << ArchiveError::Reason::UnsafeName;
        QTest::newRow("empty") << QStringList{QString()} << ArchiveError::Reason::UnsafeName;
        // Two names that differ only in case count as the same name.
        QTest::newRow("twice, case differs")
            << QStringList{QStringLiteral("BSmeta.DB"), QStringLiteral("bsmeta.db")} << ArchiveError::Reason::DuplicateName;
    }

    void writeRefusesUnsafeAndDuplicateNames()
    {
        QFETCH(QStringList, names);
        QFETCH(ArchiveError::Reason, reason);
        QList<ArchiveEntry> entries;
        for (const QString &name : names)
            entries.append(ArchiveEntry(name, QByteArray("x")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.rdb"));
        try {
            Cabinet::write(path, entries);
            QFAIL("written");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), reason);
        }
        // A refused write leaves no file at the path.
        QVERIFY(!QFile::exists(path));
    }

    void namesWithoutTheUtfFlagAreWindows1251()
    {
        // An ASCII name gets no UTF flag; put Windows-1251 bytes of the same length in its place,
        // as the system that wrote the older backups did.
        const QByteArray cp1251 = QStringEncoder("windows-1251").encode(QStringLiteral("Смета.DB"));
        // Eight bytes, the length of "xxxxx.DB", so withName can swap one for the other.
        QCOMPARE(cp1251.size(), 8);
        const QByteArray cabinet =
            withName(cabinetOf({ArchiveEntry(QStringLiteral("xxxxx.DB"), QByteArray("data"))}), "xxxxx.DB", cp1251);
        const QList<ArchiveEntry> read = Cabinet::readBytes(cabinet);
        QCOMPARE(read.size(), 1);
        // Without the UTF flag the name bytes are decoded as Windows-1251 and come back as the
        // Cyrillic name.
        QCOMPARE(read[0].name(), QStringLiteral("Смета.DB"));
        QCOMPARE(read[0].data(), QByteArrayView("data"));
    }

    void highlyCompressibleEntriesAreNotMistakenForBombs()
    {
        // Zeros compress about as far as MS-ZIP goes; such a table file must still read.
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        const QByteArray cabinet = cabinetOf({ArchiveEntry(QStringLiteral("Empty.DB"), zeros)});
        // The cabinet is under a hundredth of the 4 MiB it holds, so the reader has to accept a
        // ratio above 100 to one.
        QVERIFY(cabinet.size() * 100 < zeros.size());
        QCOMPARE(Cabinet::readBytes(cabinet).at(0).data(), QByteArrayView(zeros));
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<ArchiveError::Reason>("reason");
        QTest::addColumn<QString>("inMessage");

        // Each row starts from this valid four-entry cabinet and changes one thing in a copy.
        const QByteArray good = cabinetOf(backupLike());
        using R = ArchiveError::Reason;

        // Plain text is not recognised as a cabinet at all, and neither is an empty file; both
        // give NotCabinet rather than Damaged.
        QTest::newRow("not a cabinet") << QByteArray("Корвена 3.0\r\n") << R::NotCabinet << QStringLiteral("не является архивом");
        QTest::newRow("empty file") << QByteArray() << R::NotCabinet << QStringLiteral("не является архивом");
        QTest::newRow("truncated in the data") << good.left(good.size() / 2) << R::Damaged << QStringLiteral("повреждён");
        // 40 bytes hold the 36-byte header and the start of the folder, so the header itself is
        // complete but what follows is missing.
        QTest::newRow("truncated in the header") << good.left(40) << R::Damaged << QStringLiteral("повреждён");

        // Cutting 300 bytes and writing the new length into the header makes the stored size agree
        // with the file, so the header size check alone cannot reveal the cut.
        QByteArray cut = good.left(good.size() - 300);
        writeU32(cut, CabinetSizeAt, quint32(cut.size()));
        QTest::newRow("truncated, size in the header adjusted") << cut << R::Damaged << QStringLiteral("повреждён");

        QByteArray longer = good;
        const qsizetype last = fileRecords(good).last();
        // The first four bytes of the last record grow by 5000; the row treats them as that file's
        // size, which then claims more data than the cabinet holds.
        writeU32(longer, last, readU32(good, last) + 5000);
        QTest::newRow("last file longer than the data") << longer << R::Damaged << QStringLiteral("повреждён");

        QByteArray corrupted = good;
        // Flipping bits in a byte near the end changes the stored data while leaving every size
        // and count as it was.
        corrupted[corrupted.size() - 100] = char(corrupted[corrupted.size() - 100] ^ 0x55);
        QTest::newRow("data changed") << corrupted << R::Damaged << QStringLiteral("повреждён");

        QByteArray lzx = good;
        lzx[CompressionAt] = 3;
        lzx[CompressionAt + 1] = 0x15;  // LZX with its window size
        QTest::newRow("LZX") << lzx << R::UnsupportedCompression << QStringLiteral("LZX");
        QByteArray quantum = good;
        quantum[CompressionAt] = 2;
        QTest::newRow("Quantum") << quantum << R::UnsupportedCompression << QStringLiteral("Quantum");

        // Each replacement has the same byte length as the name it replaces: "../x.DB", "C:xx.DB"
        // and "\bcx.DB" have seven bytes like "abcx.DB", and "/etc/x.DB" nine like "etcetx.DB".
        QTest::newRow("parent folder") << withName(good, "abcx.DB", "../x.DB") << R::UnsafeName
                                       << QStringLiteral("«../x.DB»");
        const QByteArray absolute =
            withName(cabinetOf({ArchiveEntry(QStringLiteral("etcetx.DB"), QByteArray("x"))}), "etcetx.DB", "/etc/x.DB");
        QTest::newRow("absolute path") << absolute << R::UnsafeName << QStringLiteral("«/etc/x.DB»");
        QTest::newRow("drive") << withName(good, "abcx.DB", "C:xx.DB") << R::UnsafeName << QStringLiteral("«C:xx.DB»");
        QTest::newRow("absolute, backslash") << withName(good, "abcx.DB", "\\bcx.DB") << R::UnsafeName
                                             << QStringLiteral("«\\bcx.DB»");
        // abcy.DB respelt as ABCX.DB duplicates abcx.DB when case is ignored; the message quotes
        // the second name in «».
        QTest::newRow("same name twice") << withName(good, "abcy.DB", "ABCX.DB") << R::DuplicateName
                                         << QStringLiteral("«ABCX.DB»");

        QByteArray huge = good;
        // The first record's size becomes 0x7FFFFFF0, just under the largest signed 32-bit value;
        // the reason is TooLarge, yet the user is still told the file is damaged.
        writeU32(huge, readU32(good, FilesOffsetAt), 0x7FFFFFF0);
        QTest::newRow("declared size far beyond the file") << huge << R::TooLarge << QStringLiteral("повреждён");
    }

    void hostileArchivesAreRefused()
    {
        QFETCH(QByteArray, archive);
        QFETCH(ArchiveError::Reason, reason);
        QFETCH(QString, inMessage);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("чужой.rdb"));
        writeFile(path, archive);
        try {
            Cabinet::read(path);
            QFAIL("the archive was read");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), reason);
            // On failure the whole text of the error is printed, showing which check refused the
            // archive.
            QVERIFY2(error.message().contains(inMessage), qPrintable(error.fullText()));
        }
    }

    void missingFileCannotBeOpened()
    {
        QTemporaryDir dir;
        try {
            Cabinet::read(dir.filePath(QStringLiteral("нет.rdb")));
            QFAIL("read");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.reason(), ArchiveError::Reason::CannotOpen);
            QVERIFY(error.message().contains(QStringLiteral("«нет.rdb»")));
            QVERIFY(!error.detail().isEmpty());
            // fullText joins message and detail with one newline between them.
            QCOMPARE(error.fullText(), error.message() + u'\n' + error.detail());
        }
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("table") << QStringLiteral("BSmeta.DB") << true;
        QTest::newRow("cyrillic with space") << QStringLiteral("Справочник товаров.DB") << true;
        // Backslash is the folder separator a stored name may use; a forward slash, a leading
        // backslash, an empty folder part, a trailing backslash and a ".." folder are refused.
        QTest::newRow("in a subfolder") << QStringLiteral("Архив\\2008\\BSmeta.DB") << true;
        QTest::newRow("forward slash") << QStringLiteral("Архив/BSmeta.DB") << false;
        QTest::newRow("absolute") << QStringLiteral("\\BSmeta.DB") << false;
        QTest::newRow("empty folder name") << QStringLiteral("Архив\\\\BSmeta.DB") << false;
        QTest::newRow("a folder only") << QStringLiteral("Архив\\") << false;
        QTest::newRow("parent folder") << QStringLiteral("Архив\\..\\BSmeta.DB") << false;
        // Two dots in a row are refused anywhere, even inside a file name such as "a..DB".
        QTest::newRow("dots inside") << QStringLiteral("a..DB") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("control") << QStringLiteral("a\tb.DB") << false;
        // 256 characters are too long; these rows do not show where below that the limit lies.
        QTest::newRow("too long") << QString(256, u'a') << false;
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(Cabinet::isSafeName(name), safe);
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
