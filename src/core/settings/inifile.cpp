#include "inifile.h"

#include "storage/storeerror.h"

#include <QSettings>

namespace {

QString path(const char *section, const char *key)
{
    return QLatin1String(section) + u'/' + QLatin1String(key);
}

// A hand-written value with commas comes back as a list; it is one text to us.
QVariant oneValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QStringList ? QVariant(v.toStringList().join(u',')) : v;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    // QSettings reads lazily: taking every key makes it read the whole file now.
    m_settings->allKeys();
    m_readStatus = m_settings->status();
}

IniFile::~IniFile() = default;

QString IniFile::fileName() const
{
    return m_settings->fileName();
}

QString IniFile::readProblem() const
{
    switch (m_readStatus) {
    case QSettings::AccessError:
        return QStringLiteral("Файл настроек %1 не читается: нет доступа к нему, или это не файл.").arg(fileName());
    case QSettings::FormatError:
        return QStringLiteral("В файле настроек %1 есть строки, которые программа не может прочитать.").arg(fileName());
    default:
        return QString();
    }
}

bool IniFile::contains(const char *section, const char *key) const
{
    return m_settings->contains(path(section, key));
}

QVariant IniFile::value(const char *section, const char *key) const
{
    return oneValue(m_settings->value(path(section, key)));
}

void IniFile::setValue(const char *section, const char *key, const QVariant &value)
{
    m_settings->setValue(path(section, key), value);
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError) {
        // QSettings keeps an error for as long as it lives: after a write that failed once (a
        // full disk since freed) only a new one tells whether this write reached the file.
        m_settings = std::make_unique<QSettings>(fileName(), QSettings::IniFormat);
        m_settings->setValue(path(section, key), value);
        m_settings->sync();
    }
    if (!written(section, key, value))
        throw StoreError(QStringLiteral("Не удалось записать файл настроек %1. Проверьте, что папка программы доступна "
                                        "для записи и на диске есть место.")
                             .arg(m_settings->fileName()));
}

bool IniFile::written(const char *section, const char *key, const QVariant &value) const
{
    switch (m_settings->status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        return false;
    default:
        // QSettings keeps the first error it met: after a line it could not read (FormatError)
        // its status says nothing of this write, so the file is read again.
        return oneValue(QSettings(fileName(), QSettings::IniFormat).value(path(section, key))).toString()
               == value.toString();
    }
}

bool IniFile::read(const Setting<bool> &setting) const
{
    const QVariant v = value(setting.section, setting.key);
    if (!v.isValid())
        return setting.defaultValue;
    const QString text = v.toString().trimmed().toLower();
    if (text == u"true")
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : setting.defaultValue;
}

int IniFile::read(const Setting<int> &setting) const
{
    bool ok = false;
    const int number = value(setting.section, setting.key).toString().trimmed().toInt(&ok);
    return ok ? number : setting.defaultValue;
}

QString IniFile::read(const Setting<QString> &setting) const
{
    const QVariant v = value(setting.section, setting.key);
    return v.isValid() ? v.toString() : setting.defaultValue;
}

QByteArray IniFile::readBytes(const char *section, const char *key) const
{
    return QByteArray::fromBase64(value(section, key).toString().toLatin1());
}

void IniFile::write(const Setting<bool> &setting, bool value)
{
    setValue(setting.section, setting.key, value ? 1 : 0);
}

void IniFile::write(const Setting<int> &setting, int value)
{
    setValue(setting.section, setting.key, value);
}

void IniFile::write(const Setting<QString> &setting, const QString &value)
{
    setValue(setting.section, setting.key, value);
}

void IniFile::writeBytes(const char *section, const char *key, const QByteArray &value)
{
    setValue(section, key, QString::fromLatin1(value.toBase64()));
}
