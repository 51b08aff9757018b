#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>

// Writes all the bytes or fails with the device's error set. A write to a disk that fills midway
// returns a short count and sets no error; writing the rest then fails with the system's reason
// ("No space left on device"), which the caller shows.
bool writeWhole(QIODevice &device, const QByteArray &bytes);

// Opens a file to be written through QSaveFile, without Qt's buffer: a full disk then fails the
// write that meets it, with the system's reason. Bytes left in the buffer would be written only as
// the file is put in place, and Qt then puts a file cut short in the place of the old one and
// says it succeeded.
bool openForWriting(QSaveFile &file);
