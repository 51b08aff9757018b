#include "inifile.h"

#include "storage/storeerror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>

#include <atomic>
#include <cstdio>
#include <optional>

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
    const bool stored = [&] {
        if (QFile::exists(name) && !QFile::copy(name, copy))
            return false;
        const std::optional<QMap<QString, QString>> intended = writeInto(copy, path(section, key), value);
        return intended && QFile::rename(copy, check)  // read back under a name Qt has never cached
            && holdsEvery(check, *intended) && replaceFile(check, name);
    }();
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

std::optional<QMap<QString, QString>> IniFile::writeInto(const QString &file, const QString &key, const QVariant &value)
{
    // The copy holds the file as it is now, with what another program or a hand may have changed.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        return std::nullopt;
    QMap<QString, QString> values;
    const QStringList keys = settings.allKeys();
    for (const QString &k : keys) {
        // A hand-written line without a key ("=…") is read, and not written back.
        if (!k.isEmpty() && !k.endsWith(u'/'))
            values.insert(k, oneValue(settings.value(k)).toString());
    }
    return values;
}

bool IniFile::holdsEvery(const QString &file, const QMap<QString, QString> &values)
{
    const QSettings written(file, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!written.contains(it.key()) || oneValue(written.value(it.key())).toString() != it.value())
            return false;
    }
    return true;
}

bool IniFile::replaceFile(const QString &file, const QString &name)
{
    const QDateTime old = QFileInfo(name).lastModified();
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) != 0)
        return false;
    // Qt reads a settings file again only when its size or its time changed, and a write within
    // the same millisecond, or on a disk that keeps times to the second or two, may keep both.
    // The file is written already: a time that cannot be set leaves Qt's view of it behind, no more.
    for (const qint64 step : {qint64(1), qint64(1000), qint64(2000)}) {
        if (!old.isValid() || QFileInfo(name).lastModified() > old)
            break;
        QFile replaced(name);
        if (replaced.open(QIODevice::Append))
            replaced.setFileTime(old.addMSecs(step), QFileDevice::FileModificationTime);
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
