/*
 * Wraps QXmlStreamReader over one zip entry so that each token it reads passes through checkToken.
 * checkToken turns a DTD, an entity reference or any parse error into a SheetError naming the
 * entry. nextWithText skips tokens other than elements and text (the document start, comments,
 * processing instructions); next also skips text. text and skipElement run the same check after
 * they consume their element.
 */
#include "sheetxmlreader.h"

#include "sheeterror.h"
#include "zipentrydevice.h"

SheetXmlReader::SheetXmlReader(ZipEntryDevice &device) : m_device(device), m_xml(&device) {}

bool SheetXmlReader::next()
{
    // Character tokens, including whitespace between elements, are dropped here, so callers of
    // next see only element boundaries.
    while (nextWithText()) {
        if (!isText())
            return true;
    }
    return false;
}

bool SheetXmlReader::nextWithText()
{
    for (;;) {
        m_xml.readNext();
        checkToken();
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Characters:
            return true;
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

QStringView SheetXmlReader::attribute(QStringView localName) const
{
    // Kept const: iterating the list the reader hands out would otherwise copy it.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == localName)
            return attribute.value();
    }
    return QStringView();
}

QString SheetXmlReader::text()
{
    // With ErrorOnUnexpectedElement, a child element inside the element makes the reader fail, and
    // checkToken then raises that error.
    QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    checkToken();
    return text;
}

void SheetXmlReader::skipElement()
{
    m_xml.skipCurrentElement();
    checkToken();
}

void SheetXmlReader::checkToken()
{
    // The DTD token is refused on its own, before and whatever hasError says, so a well-formed
    // declaration is rejected too.
    if (m_xml.tokenType() == QXmlStreamReader::DTD)
        fail(QStringLiteral("объявление типа документа (DTD) не допускается."));
    if (m_xml.tokenType() == QXmlStreamReader::EntityReference)
        fail(QStringLiteral("ссылка на сущность &%1; не допускается.").arg(m_xml.name()));
    if (m_xml.hasError())
        fail(QStringLiteral("строка %1, столбец %2: %3")
                 .arg(m_xml.lineNumber())
                 .arg(m_xml.columnNumber())
                 .arg(m_xml.errorString()));
}

void SheetXmlReader::fail(const QString &fault) const
{
    // A fault of the entry itself is reported in place of the XML error it caused, since that
    // parse error would only be a consequence.
    m_device.throwIfFailed();
    throw SheetError::damaged(QStringLiteral("%1: %2").arg(m_device.name(), fault));
}
