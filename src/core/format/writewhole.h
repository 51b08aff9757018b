#pragma once

#include <QByteArray>
#include <QIODevice>

// Writes all the bytes or fails with the device's error set. A write to a disk that fills midway
// returns a short count and sets no error; writing the rest then fails with the system's reason
// ("No space left on device"), which the caller shows.
bool writeWhole(QIODevice &device, const QByteArray &bytes);
