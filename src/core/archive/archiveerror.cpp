#include "archiveerror.h"

ArchiveError::ArchiveError(Reason reason, const QString &userMessage, const QString &detail)
    : std::runtime_error(userMessage.toStdString()), m_reason(reason), m_userMessage(userMessage),
      m_detail(detail)
{
}

QString ArchiveError::message() const
{
    if (m_detail.isEmpty())
        return m_userMessage;
    return m_userMessage + u'\n' + m_detail;
}
