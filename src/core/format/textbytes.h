#pragma once

#include <QByteArrayView>
#include <QString>

// The text of a file written by hand or by another program: UTF-8 (its byte order mark dropped)
// when the bytes are valid UTF-8, else Windows-1251, the encoding Russian Windows programs wrote.
QString textOfBytes(QByteArrayView bytes);
