#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// One setting of korvena.ini, declared once with its section, key and default.
template<typename T>
struct Setting
{
    const char *section;
    const char *key;
    T defaultValue;
};

// The settings file korvena.ini: sections of key=value lines, read and written key by key.
// Every write reaches the file at once, whole or not at all. Booleans are written as 1 and 0.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();

    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;
    // What kept the file from being read whole, for the user; empty when it was read (or does not
    // exist yet). A line that cannot be read is skipped, the rest is read.
    QString readProblem() const;

    bool contains(const char *section, const char *key) const;
    bool read(const Setting<bool> &setting) const;
    int read(const Setting<int> &setting) const;
    QString read(const Setting<QString> &setting) const;
    QByteArray readBytes(const char *section, const char *key) const;

    void write(const Setting<bool> &setting, bool value);
    void write(const Setting<int> &setting, int value);
    void write(const Setting<QString> &setting, const QString &value);
    void writeBytes(const char *section, const char *key, const QByteArray &value);

    template<typename T>
    bool contains(const Setting<T> &setting) const { return contains(setting.section, setting.key); }

private:
    QVariant value(const char *section, const char *key) const;
    void setValue(const char *section, const char *key, const QVariant &value);
    // The file a write replaces: the settings file, or the file it links to.
    QString writtenFile() const;
    // A scratch file's name beside the file, never used before by this process.
    static QString siblingName(const QString &file, QStringView kind);
    // Writes the value into the file, a copy of the settings file; returns every value the file is
    // to hold, or nothing when it could not be written.
    static std::optional<QMap<QString, QString>> writeInto(const QString &file, const QString &key,
                                                           const QVariant &value);
    // Whether the file, read as it is on the disk, holds each of the values.
    static bool holdsEvery(const QString &file, const QMap<QString, QString> &values);
    // Puts the file in the place of the settings file.
    static bool replaceFile(const QString &file, const QString &name);

    std::unique_ptr<QSettings> m_settings;
    int m_readStatus = 0;  // QSettings::Status after reading the whole file
};
