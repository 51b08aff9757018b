#pragma once

#include <QByteArray>
#include <QList>

#include <zip.h>

#include <utility>

// Builds a zip archive in memory, so a target can hand the fuzzer's bytes to a reader as one part
// of an otherwise valid package and reach the XML parsing directly. The entries are stored, not
// compressed: deflating them would cost the fuzzer most of its time. An empty result when libzip
// refuses.
inline QByteArray zipInMemory(const QList<std::pair<const char *, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (buffer)
            zip_source_free(buffer);
        return QByteArray();
    }
    zip_source_keep(buffer);
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name, source, 0) : -1;
        if (index < 0 && source)
            zip_source_free(source);  // the archive took it only when the entry was added
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) < 0) {
            zip_discard(archive);
            zip_source_free(buffer);
            return QByteArray();
        }
    }
    QByteArray bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        char chunk[65536];
        zip_int64_t read = 0;
        while ((read = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<qsizetype>(read));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}
