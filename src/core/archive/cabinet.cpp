/*
 * Reads and writes cabinet archives through libgcab. A file opened by openArchive, or bytes
 * wrapped in a memory stream, pass through loadChecked, which checks the signature, the declared
 * size, the compression and every name and size before anything is decompressed. Then
 * extractToMemory returns entries that share libgcab's buffers, or extractToFolder writes each
 * file as "entryN" in a folder. write checks names and the total, packs all entries into one MSZIP
 * folder and writes to a ".part" file renamed over the target. GLib objects are held by unique_ptr
 * with unref deleters, and every failure becomes an ArchiveError carrying the library's message as
 * its detail.
 */
#include "cabinet.h"

#include "archiveerror.h"

// Qt's "signals" keyword macro clashes with a field of that name in the GIO headers.
#undef signals
#include <libgcab.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Drops one reference, so an object held in GObjectPtr is released on every way out of a function,
// a thrown ArchiveError included.
template<typename T>
struct GObjectUnref
{
    void operator()(T *object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Lets a GError be freed by its holder even when the function throws right after taking it.
struct GErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Releases the GBytes that write wraps around each entry's borrowed bytes.
struct GBytesUnref
{
    void operator()(GBytes *bytes) const { g_bytes_unref(bytes); }
};

// g_slist_free frees only the list cells; the GCabFile objects they point to stay with their
// folder.
struct GSListFree
{
    void operator()(GSList *list) const { g_slist_free(list); }
};

// An empty detail when there is no error; otherwise the library's message becomes the detail line
// of the ArchiveError.
QString detailOf(const GErrorPtr &error)
{
    return error ? QString::fromUtf8(error->message) : QString();
}

// "Архив" or "Архив «name»", the subject of most messages.
QString archiveLabel(const QString &displayName)
{
    // readBytes has no file name to show and passes an empty one, which gives the plain word.
    if (displayName.isEmpty())
        return QStringLiteral("Архив");
    return QStringLiteral("Архив «%1»").arg(displayName);
}

// Every structural failure shares this one message; the specific cause travels only in `detail`.
[[noreturn]] void throwDamaged(const QString &displayName, const QString &detail)
{
    throw ArchiveError(ArchiveError::Reason::Damaged,
                       archiveLabel(displayName)
                           + QStringLiteral(" повреждён или записан не полностью. Выберите другую копию."),
                       detail);
}

QString compressionName(int type)
{
    // Only called for a method that checkCompression refuses, so an unknown code shows as its
    // number, e.g. "№ 3".
    switch (type) {
    case GCAB_COMPRESSION_LZX:
        return QStringLiteral("LZX");
    case GCAB_COMPRESSION_QUANTUM:
        return QStringLiteral("Quantum");
    default:
        return QStringLiteral("№ %1").arg(type);
    }
}

template<typename Visit>
void forEachFile(GCabCabinet *cabinet, Visit visit)
{
    // The array belongs to the cabinet and is not freed here.
    GPtrArray *folders = gcab_cabinet_get_folders(cabinet);
    for (guint f = 0; f < folders->len; ++f) {
        auto *folder = static_cast<GCabFolder *>(g_ptr_array_index(folders, f));
        // Each call gives a fresh list, which is freed when this folder's files have been visited.
        std::unique_ptr<GSList, GSListFree> files(gcab_folder_get_files(folder));
        for (GSList *node = files.get(); node; node = node->next)
            visit(static_cast<GCabFile *>(node->data));
    }
}

// The name as the archive stores it: UTF-8 when flagged so, Windows-1251 otherwise.
QString decodeName(GCabFile *file, const QString &displayName)
{
    const QByteArray raw(gcab_file_get_name(file));
    const bool utf8 = gcab_file_get_attributes(file) & GCAB_FILE_ATTRIBUTE_NAME_IS_UTF;
    QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1251");
    const QString name = decoder.decode(raw);
    // A name that does not decode cleanly is refused as damage, so a name with replacement
    // characters in it is never checked or used.
    if (decoder.hasError())
        throwDamaged(displayName, QStringLiteral("Имя файла в архиве записано с ошибкой."));
    return name;
}

void checkCompression(GCabCabinet *cabinet, const QString &displayName)
{
    GPtrArray *folders = gcab_cabinet_get_folders(cabinet);
    for (guint f = 0; f < folders->len; ++f) {
        auto *folder = static_cast<GCabFolder *>(g_ptr_array_index(folders, f));
        // The mask keeps only the method bits, so extra bits in the type do not make MSZIP look
        // unsupported.
        const int type = gcab_folder_get_comptype(folder) & GCAB_COMPRESSION_MASK;
        if (type != GCAB_COMPRESSION_NONE && type != GCAB_COMPRESSION_MSZIP)
            throw ArchiveError(ArchiveError::Reason::UnsupportedCompression,
                               archiveLabel(displayName)
                                   + QStringLiteral(" сжат методом %1, который программа не читает. "
                                                    "Сохраните архив заново со сжатием MS-ZIP.")
                                         .arg(compressionName(type)));
    }
}

// Names and sizes, checked before a byte is decompressed.
void checkEntries(GCabCabinet *cabinet, qint64 archiveSize, const QString &displayName)
{
    // Sums the sizes the headers declare; nothing has been decompressed yet, so the limits below
    // cost no memory.
    qint64 declared = 0;
    QSet<QString> seen;
    forEachFile(cabinet, [&](GCabFile *file) {
        const QString name = decodeName(file, displayName);
        if (!Cabinet::isSafeName(name))
            throw ArchiveError(ArchiveError::Reason::UnsafeName,
                               QStringLiteral("В архиве есть файл с недопустимым именем «%1». "
                                              "Такой архив не восстанавливается: выберите другой файл.")
                                   .arg(name));
        // Case-folded, so "Catalog.DB" and "CATALOG.db" get the same key and count as one name
        // written twice.
        const QString key = name.toCaseFolded();
        if (seen.contains(key))
            throw ArchiveError(ArchiveError::Reason::DuplicateName,
                               QStringLiteral("В архиве файл «%1» записан дважды. Архив повреждён: "
                                              "выберите другую копию.")
                                   .arg(name));
        seen.insert(key);
        declared += gcab_file_get_size(file);
    });
    // Two limits: relative to the archive's own size, which refuses a small file declaring huge
    // contents, and an absolute ceiling whatever the file's size.
    if (declared > archiveSize * Cabinet::MaxExpansion || declared > Cabinet::MaxTotalSize)
        throw ArchiveError(ArchiveError::Reason::TooLarge,
                           archiveLabel(displayName)
                               + QStringLiteral(" объявляет файлы намного больше, чем может вместить. "
                                                "Архив повреждён: выберите другую копию."),
                           QStringLiteral("Объявлено байт: %1, размер архива: %2.").arg(declared).arg(archiveSize));
}

// An entry over the memory libgcab decompressed into; the entry holds a reference to it.
ArchiveEntry sharedEntry(const QString &name, GBytes *bytes)
{
    // A file for which libgcab gave no bytes becomes an empty entry with no owner.
    if (!bytes)
        return ArchiveEntry(name, QByteArray());
    gsize size = 0;
    const auto *data = static_cast<const char *>(g_bytes_get_data(bytes, &size));
    // The extra reference taken here is dropped by the deleter only when the last copy of the
    // entry goes, so the view outlives the cabinet and its files.
    std::shared_ptr<const void> owner(g_bytes_ref(bytes), [](const void *held) {
        g_bytes_unref(static_cast<GBytes *>(const_cast<void *>(held)));
    });
    return ArchiveEntry(name, QByteArrayView(data, qsizetype(size)), std::move(owner));
}

// The cabinet in the stream with its structure, compression, names and sizes checked; nothing
// is decompressed yet.
GObjectPtr<GCabCabinet> loadChecked(GInputStream *stream, qint64 archiveSize, const QString &displayName)
{
    char signature[4] = {};
    gsize got = 0;
    GError *rawError = nullptr;
    // The stream is rewound after the signature read so that gcab_cabinet_load sees the archive
    // from its first byte; the seek is skipped when the read failed, and a failure of either
    // leaves rawError set.
    if (g_input_stream_read_all(stream, signature, sizeof signature, &got, nullptr, &rawError))
        g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_SET, nullptr, &rawError);
    if (rawError) {
        GErrorPtr error(rawError);
        throw ArchiveError(ArchiveError::Reason::CannotOpen,
                           QStringLiteral("Не удалось прочитать файл «%1». Проверьте, что он доступен для чтения.")
                               .arg(displayName),
                           detailOf(error));
    }
    // An input shorter than four bytes, an empty one included, is refused here as not a cabinet,
    // before libgcab sees it.
    if (got < sizeof signature || std::memcmp(signature, "MSCF", sizeof signature) != 0)
        throw ArchiveError(ArchiveError::Reason::NotCabinet,
                           displayName.isEmpty()
                               ? QStringLiteral("Файл не является архивом. Выберите другой файл.")
                               : QStringLiteral("Файл «%1» не является архивом. Выберите другой файл.").arg(displayName));

    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    // Parses the headers only; on failure rawError is taken over by GErrorPtr so it is freed while
    // the exception travels.
    if (!gcab_cabinet_load(cabinet.get(), stream, nullptr, &rawError)) {
        GErrorPtr error(rawError);
        throwDamaged(displayName, detailOf(error));
    }
    // A header that claims more bytes than the input holds, e.g. 5000 against a file of 4000, is
    // refused as cut short before any folder is read.
    if (qint64(gcab_cabinet_get_size(cabinet.get())) > archiveSize)
        throwDamaged(displayName, QStringLiteral("Архив должен занимать %1 байт, а занимает %2.")
                                      .arg(gcab_cabinet_get_size(cabinet.get()))
                                      .arg(archiveSize));
    // Compression is checked before names and sizes, so an archive in an unread method is reported
    // as such whatever its entries look like.
    checkCompression(cabinet.get(), displayName);
    checkEntries(cabinet.get(), archiveSize, displayName);
    return cabinet;
}

QList<ArchiveEntry> extractToMemory(GCabCabinet *cabinet, const QString &displayName)
{
    // With no target folder libgcab decompresses every file into memory of its own.
    GError *rawError = nullptr;
    // With a null target every file's data stays in GBytes that gcab_file_get_bytes hands out
    // below.
    if (!gcab_cabinet_extract_simple(cabinet, nullptr, nullptr, nullptr, nullptr, &rawError)) {
        GErrorPtr error(rawError);
        throwDamaged(displayName, detailOf(error));
    }
    QList<ArchiveEntry> entries;
    forEachFile(cabinet, [&](GCabFile *file) {
        GBytes *bytes = gcab_file_get_bytes(file);
        // Missing bytes count as size 0, so a file that declares a non-zero size and produced
        // nothing is reported as unpacked incompletely.
        const gsize size = bytes ? g_bytes_get_size(bytes) : 0;
        const QString name = decodeName(file, displayName);
        if (size != gcab_file_get_size(file))
            throwDamaged(displayName, QStringLiteral("Файл «%1» распакован не полностью.").arg(name));
        // No copy is made: the entry keeps its own reference to libgcab's buffer.
        entries.append(sharedEntry(name, bytes));
    });
    return entries;
}

// Whether a file of some size can be written in the folder now.
bool folderTakesWrites(const QString &folder)
{
    // QTemporaryFile removes the probe when it goes out of scope; the 64 KiB write and flush make
    // a full or read-only disk show up as a failure here.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    const QByteArray block(64 * 1024, '\0');
    return probe.open() && probe.write(block) == block.size() && probe.flush();
}

QList<Cabinet::ExtractedFile> extractToFolder(GCabCabinet *cabinet, const QString &folder, const QString &displayName)
{
    // Each file is written under a name of our own, its position: the stored name, whatever its
    // encoding, never becomes a path.
    QList<Cabinet::ExtractedFile> files;
    forEachFile(cabinet, [&](GCabFile *file) {
        // Numbered from 1 by position: the first file gets "entry1", the third "entry3".
        const QString diskName = QStringLiteral("entry%1").arg(files.size() + 1);
        // The disk name is plain ASCII, so Latin-1 gives the same bytes.
        gcab_file_set_extract_name(file, diskName.toLatin1().constData());
        // The caller gets the decoded stored name alongside the path built from the disk name.
        files.append({decodeName(file, displayName), QDir(folder).filePath(diskName)});
    });
    GObjectPtr<GFile> target(g_file_new_for_path(QFile::encodeName(folder).constData()));
    GError *rawError = nullptr;
    if (!gcab_cabinet_extract_simple(cabinet, target.get(), nullptr, nullptr, nullptr, &rawError)) {
        GErrorPtr error(rawError);
        // A sound backup must not be called damaged for a disk that refused its files. The
        // system's errors say "failed" both for that and for an archive cut short, so the folder
        // is tried.
        if (error->domain == G_IO_ERROR && !folderTakesWrites(folder))
            throw ArchiveError(ArchiveError::Reason::CannotWrite,
                               QStringLiteral("Не удалось распаковать архив «%1» в папку Temp программы. Проверьте, "
                                              "что на диске достаточно места и папка доступна для записи, и повторите.")
                                   .arg(displayName),
                               detailOf(error));
        // Reached for errors outside G_IO_ERROR, and for I/O errors while the folder still takes
        // writes.
        throwDamaged(displayName, detailOf(error));
    }
    qsizetype i = 0;
    // Walks the folders and files in the same order as the first pass, so the i-th file here
    // matches the i-th record in `files`.
    forEachFile(cabinet, [&](GCabFile *file) {
        const Cabinet::ExtractedFile &extracted = files[i++];
        // The size on disk must equal the declared size; a shorter file means the data ran out.
        if (QFileInfo(extracted.path).size() != qint64(gcab_file_get_size(file)))
            throwDamaged(displayName, QStringLiteral("Файл «%1» распакован не полностью.").arg(extracted.name));
    });
    return files;
}

[[noreturn]] void throwCannotOpen(const QString &displayName, const GErrorPtr &error)
{
    throw ArchiveError(ArchiveError::Reason::CannotOpen,
                       QStringLiteral("Не удалось открыть файл «%1». Проверьте, что файл существует и доступен "
                                      "для чтения.")
                           .arg(displayName),
                       detailOf(error));
}

} // namespace

// Examples: "a\\b.txt" passes; "\\a" and "a\\\\b" fail on an empty part; "a..b" fails because ".."
// appears anywhere; a name of 256 characters fails.
bool Cabinet::isSafeName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name.contains(QStringLiteral("..")))
        return false;
    // The backslash is the separator. tokenize keeps empty parts by default, which is what lets
    // the check below see a leading, doubled or trailing backslash.
    for (const QStringView part : QStringView(name).tokenize(u'\\')) {
        if (part.isEmpty())
            return false;  // an absolute name, or "\\" inside
        for (const QChar c : part) {
            // A forward slash or colon inside a part could form another path or a drive prefix;
            // control characters and DEL are refused as well.
            if (c == u'/' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
                return false;
        }
    }
    return true;
}

namespace {

// Keeps the stream and its size together, so the stream lives as long as the cabinet is being
// loaded from it.
struct OpenedFile
{
    GObjectPtr<GFileInputStream> stream;
    qint64 size = 0;
};

OpenedFile openArchive(const QString &filePath)
{
    const QString displayName = QFileInfo(filePath).fileName();
    GObjectPtr<GFile> file(g_file_new_for_path(QFile::encodeName(filePath).constData()));
    GError *rawError = nullptr;
    OpenedFile opened;
    // Size is queried only when the file opened; an error from either step leaves rawError set and
    // becomes a CannotOpen.
    opened.stream.reset(g_file_read(file.get(), nullptr, &rawError));
    GObjectPtr<GFileInfo> info;
    if (opened.stream)
        info.reset(g_file_input_stream_query_info(opened.stream.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &rawError));
    if (rawError)
        throwCannotOpen(displayName, GErrorPtr(rawError));
    // The size passed on is the file's size on disk, against which loadChecked compares the sizes
    // the headers declare.
    opened.size = g_file_info_get_size(info.get());
    return opened;
}

} // namespace

// Opens the file, checks it and decompresses every entry into memory.
QList<ArchiveEntry> Cabinet::read(const QString &filePath)
{
    const QString displayName = QFileInfo(filePath).fileName();
    const OpenedFile file = openArchive(filePath);
    const GObjectPtr<GCabCabinet> cabinet = loadChecked(G_INPUT_STREAM(file.stream.get()), file.size, displayName);
    return extractToMemory(cabinet.get(), displayName);
}

// The same checks as read, but the data goes to files in `folder` rather than to memory.
QList<Cabinet::ExtractedFile> Cabinet::extract(const QString &filePath, const QString &folder)
{
    const QString displayName = QFileInfo(filePath).fileName();
    const OpenedFile file = openArchive(filePath);
    const GObjectPtr<GCabCabinet> cabinet = loadChecked(G_INPUT_STREAM(file.stream.get()), file.size, displayName);
    return extractToFolder(cabinet.get(), folder, displayName);
}

QList<ArchiveEntry> Cabinet::readBytes(QByteArrayView archive)
{
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new());
    // The stream borrows the caller's bytes without copying, so `archive` must stay valid during
    // this call; an empty view adds nothing, and loadChecked then reports NotCabinet.
    if (!archive.isEmpty())
        g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream.get()), archive.data(), archive.size(), nullptr);
    const GObjectPtr<GCabCabinet> cabinet = loadChecked(stream.get(), archive.size(), QString());
    return extractToMemory(cabinet.get(), QString());
}

void Cabinet::write(const QString &filePath, const QList<ArchiveEntry> &entries)
{
    QSet<QString> seen;
    qint64 total = 0;
    // All names and the total size are checked before anything is created, so a refused list
    // leaves no file behind.
    for (const ArchiveEntry &entry : entries) {
        total += entry.size();
        if (!isSafeName(entry.name()))
            throw ArchiveError(ArchiveError::Reason::UnsafeName,
                               QStringLiteral("Файл с именем «%1» нельзя записать в архив.").arg(entry.name()));
        const QString key = entry.name().toCaseFolded();
        // Case-folded as in checkEntries, so a list this accepts is not refused as a duplicate
        // when read back.
        if (seen.contains(key))
            throw ArchiveError(ArchiveError::Reason::DuplicateName,
                               QStringLiteral("Файл «%1» записывается в архив дважды.").arg(entry.name()));
        seen.insert(key);
    }
    // An archive that could not be read back is worse than none.
    if (total > MaxTotalSize)
        throw ArchiveError(ArchiveError::Reason::TooLarge,
                           QStringLiteral("Данных больше 1 ГиБ: такой архив программа не смогла бы прочитать. "
                                          "Архив не записан."));

    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    // One MSZIP folder for all entries: besides uncompressed folders, MSZIP is the only method
    // that checkCompression accepts.
    GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GError *rawError = nullptr;
    for (const ArchiveEntry &entry : entries) {
        // The bytes are borrowed, not copied: `entries` outlives the cabinet.
        std::unique_ptr<GBytes, GBytesUnref> bytes(g_bytes_new_static(entry.data().data(), entry.data().size()));
        GObjectPtr<GCabFile> file(gcab_file_new_with_bytes(entry.name().toUtf8().constData(), bytes.get()));
        // On failure rawError is set and the loop stops; every later step tests rawError and is
        // skipped.
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &rawError))
            break;
    }
    if (!rawError)
        gcab_cabinet_add_folder(cabinet.get(), folder.get(), &rawError);

    // Written beside the target and moved over it once complete.
    const QString partPath = filePath + QStringLiteral(".part");
    // A leftover ".part" would make g_file_create fail, since it does not replace an existing
    // file.
    QFile::remove(partPath);
    GObjectPtr<GFile> part(g_file_new_for_path(QFile::encodeName(partPath).constData()));
    GObjectPtr<GFileOutputStream> out;
    if (!rawError)
        out.reset(g_file_create(part.get(), G_FILE_CREATE_NONE, nullptr, &rawError));
    if (out) {
        gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()), nullptr, nullptr, nullptr, &rawError);
        // Close's error is asked for only when none is set yet, so a GError already recorded is
        // never overwritten.
        g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, rawError ? nullptr : &rawError);
    }
    std::error_code renameError;
    // The rename happens only after a complete write and replaces any existing target.
    if (!rawError)
        std::filesystem::rename(QFile::encodeName(partPath).toStdString(), QFile::encodeName(filePath).toStdString(),
                                renameError);
    GErrorPtr error(rawError);
    if (error || renameError) {
        // On any failure the partial file is removed; the detail is the GLib message, or the
        // rename's system message when the write itself succeeded.
        QFile::remove(partPath);
        throw ArchiveError(ArchiveError::Reason::CannotWrite,
                           QStringLiteral("Не удалось записать архив «%1». Проверьте, что папка доступна для записи "
                                          "и на диске достаточно места.")
                               .arg(QFileInfo(filePath).fileName()),
                           error ? detailOf(error) : QString::fromStdString(renameError.message()));
    }
}
