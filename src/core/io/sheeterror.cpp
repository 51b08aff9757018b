/*
 * Builds the SheetError values the readers throw. Each factory fixes a Kind and the user message
 * for it, and passes on the caller's detail. The constructor gives std::runtime_error the message
 * and detail joined by a line break, so what() carries the same text as fullText().
 * passwordProtected and excel95 go through unsupported, so both are Kind::Unsupported with no
 * detail.
 */
#include "sheeterror.h"

// toStdString converts to UTF-8, so what() holds the Cyrillic message as UTF-8 bytes. An empty
// detail adds no trailing line break.
SheetError::SheetError(Kind kind, const QString &message, const QString &detail)
    : std::runtime_error((detail.isEmpty() ? message : message + u'\n' + detail).toStdString()),
      m_kind(kind),
      m_message(message),
      m_detail(detail)
{
}

SheetError SheetError::unreadable(const QString &detail)
{
    return SheetError(Kind::Unreadable,
                      QStringLiteral("Не удалось прочитать файл таблицы. Проверьте, что файл существует, "
                                     "доступен для чтения и не открыт в другой программе."),
                      detail);
}

SheetError SheetError::unsupported(const QString &message, const QString &detail)
{
    return SheetError(Kind::Unsupported, message, detail);
}

SheetError SheetError::wrongContent(const QString &formatName, const QString &detail)
{
    // The format's name fills %1 of the message, for example "CSV (.csv)" as
    // CsvReader::formatName() gives it.
    return SheetError(Kind::WrongContent,
                      QStringLiteral("Содержимое файла не является таблицей %1, хотя расширение файла "
                                     "говорит об этом. Откройте файл в программе, в которой он создан, "
                                     "и сохраните его заново как таблицу Excel.")
                          .arg(formatName),
                      detail);
}

SheetError SheetError::damaged(const QString &detail)
{
    return SheetError(Kind::Damaged,
                      QStringLiteral("Файл таблицы повреждён, прочитать его нельзя. Откройте его в Excel, "
                                     "сохраните заново и повторите импорт."),
                      detail);
}

SheetError SheetError::tooLarge(const QString &detail)
{
    return SheetError(Kind::TooLarge,
                      QStringLiteral("Таблица слишком велика для импорта. Оставьте в файле только "
                                     "загружаемый список (или разделите его на части) и повторите импорт."),
                      detail);
}

SheetError SheetError::emptyFirstCell()
{
    // No detail is passed, so fullText() and what() are this message alone.
    return SheetError(Kind::EmptyFirstCell,
                      QStringLiteral("Не выполнено требование к списку: в первой строке должны "
                                     "размещаться названия полей."));
}

SheetError SheetError::passwordProtected()
{
    return unsupported(QStringLiteral("Книга защищена паролем. Снимите защиту в Excel, сохраните книгу и повторите "
                                      "импорт."));
}

SheetError SheetError::excel95()
{
    return unsupported(QStringLiteral("Книги Excel 5.0/95 не импортируются. Сохраните таблицу в Excel как «Книга "
                                      "Excel 97–2003» или «Книга Excel» и повторите импорт."));
}

QString SheetError::fullText() const
{
    // It is built from the stored parts, not from what(), so the text stays a QString and never
    // goes through UTF-8.
    return m_detail.isEmpty() ? m_message : m_message + u'\n' + m_detail;
}
