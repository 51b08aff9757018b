#include "inifile.h"

#include "storage/storeerror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cstdio>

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
    // The file is never written in place. Qt's own write can put a file cut short by a full disk
    // in the place of the old one and report success, and a settings file without its database
    // path sends the user to an empty database at the next start. So the settings are written into
    // a copy of the file, the copy is read back whole, and only then does it take the file's place.
    const QString name = writtenFile();
    const QString copy = siblingName(name, u"new");
    const QString check = siblingName(name, u"check");
    const auto removeScratch = qScopeGuard([&] {
        QFile::remove(copy);
        QFile::remove(check);
    });
    const bool stored = (!QFile::exists(name) || QFile::copy(name, copy))
        && writeInto(copy, path(section, key), value)
        && QFile::rename(copy, check)  // read back under a name Qt has never cached
        && holdsEveryValue(check, path(section, key), value)
        && replaceFile(check, name);
    if (!stored)
        throw StoreError(QStringLiteral("Не удалось записать файл настроек %1. Проверьте, что папка программы доступна "
                                        "для записи и на диске есть место.")
                             .arg(fileName()));
    m_settings->sync();  // reads the file as it is now
}

QString IniFile::writtenFile() const
{
    // A settings file that is a link to another is written where the link points; the link stays.
    const QFileInfo file(fileName());
    return file.isSymLink() ? file.symLinkTarget() : fileName();
}

QString IniFile::siblingName(const QString &file, QStringView kind)
{
    static std::atomic<int> written = 0;
    return QStringLiteral("%1.%2-%3-%4")
        .arg(file, kind)
        .arg(QCoreApplication::applicationPid())
        .arg(++written);
}

bool IniFile::writeInto(const QString &file, const QString &key, const QVariant &value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() != QSettings::AccessError;
}

bool IniFile::holdsEveryValue(const QString &file, const QString &key, const QVariant &value) const
{
    const QSettings written(file, QSettings::IniFormat);
    const auto holds = [&written](const QString &k, const QVariant &v) {
        return oneValue(written.value(k)).toString() == oneValue(v).toString() && written.contains(k);
    };
    if (!holds(key, value))
        return false;
    const QStringList keys = m_settings->allKeys();
    return std::all_of(keys.cbegin(), keys.cend(),
                       [&](const QString &k) { return k == key || holds(k, m_settings->value(k)); });
}

bool IniFile::replaceFile(const QString &file, const QString &name)
{
    // Qt reads a settings file again only when its size or its time, to the millisecond, changed:
    // the new file must not carry the old one's time.
    const QDateTime old = QFileInfo(name).lastModified();
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) != 0)
        return false;
    if (old.isValid() && QFileInfo(name).lastModified() <= old) {
        QFile replaced(name);
        if (!replaced.open(QIODevice::Append) || !replaced.setFileTime(old.addMSecs(1), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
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
