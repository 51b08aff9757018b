/*
 * Builds ArchiveError: what() gets the user message, the detail is kept apart, and fullText joins
 * the two.
 */
#include "archiveerror.h"

ArchiveError::ArchiveError(Reason reason, const QString &message, const QString &detail)
    : std::runtime_error(message.toStdString()), m_reason(reason), m_message(message), m_detail(detail)
{
}

QString ArchiveError::fullText() const
{
    return m_detail.isEmpty() ? m_message : m_message + u'\n' + m_detail;
}
