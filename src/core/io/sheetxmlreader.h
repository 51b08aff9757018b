#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

class ZipEntryDevice;

// The XML of one part of a spreadsheet package, read as a stream. A document type declaration is
// refused outright: spreadsheets never need one, and it is the way to entity expansion bombs and
// external entities. Every fault (malformed XML, an undeclared entity, the entry's own limits)
// ends reading with a SheetError naming the part.
class SheetXmlReader
{
public:
    explicit SheetXmlReader(ZipEntryDevice &device);

    // The next start or end element; false at the end of the document.
    bool next();
    // The same, and text between elements as well (for mixed content).
    bool nextWithText();

    bool isText() const { return m_xml.tokenType() == QXmlStreamReader::Characters; }
    QStringView textView() const { return m_xml.text(); }

    bool isStart() const { return m_xml.tokenType() == QXmlStreamReader::StartElement; }
    bool isEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndElement; }
    bool isStart(QStringView localName) const { return isStart() && m_xml.name() == localName; }
    bool isEnd(QStringView localName) const { return isEnd() && m_xml.name() == localName; }
    QStringView name() const { return m_xml.name(); }
    // An attribute of the current start element by its local name, whatever its namespace.
    QStringView attribute(QStringView localName) const;
    // All of them, for an element read often. Iterate the list as const: the reader shares it.
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    // The text of the current element, which must have no child elements.
    QString text();
    // Passes over the current element and everything inside it.
    void skipElement();

    // Throws the error of the part: the entry's own failure first, else what is given.
    [[noreturn]] void fail(const QString &fault) const;

private:
    void checkToken();

    ZipEntryDevice &m_device;
    QXmlStreamReader m_xml;
};
