#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

// Writes all the bytes or fails with the device's error set. A write to a disk that fills midway
// returns a short count and sets no error; writing the rest then fails with the system's reason
// ("No space left on device"), which the caller shows.
bool writeWhole(QIODevice &device, const QByteArray &bytes);

// Writes the bytes to the file at path, whole or not at all: they go to a file beside it, which
// takes its place once they are all written; a file of that name from before stays as it was when
// they cannot be. Returns why they could not, with the system's reason, or nothing.
std::optional<QString> writeFileWhole(const QString &path, const QByteArray &bytes);
