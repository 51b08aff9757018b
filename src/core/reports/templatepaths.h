#pragma once

#include <QMap>
#include <QString>

class IniFile;

// The template file of each report kind for this run. They start from [Forms] of korvena.ini as
// read at start, change when the host writes a kind's default template and after the designer,
// and reach the settings file only through the designer.
//
// An empty path means that no file has been chosen; ReportObject::untitled() means that the
// chosen file is missing and the report object's own template is to be used.
class TemplatePaths
{
public:
    // The keys of every kind of the table; an absent key reads as empty.
    static TemplatePaths read(const IniFile &ini);

    // Empty for a kind outside the table.
    QString path(int kind) const { return m_paths.value(kind); }
    // A kind outside the table keeps no path.
    void setPath(int kind, const QString &path);
    // Writes the kind's path to its key in [Forms]; nothing for a kind outside the table. Throws
    // StoreError when the settings file cannot be written.
    void store(int kind, IniFile &ini) const;

private:
    QMap<int, QString> m_paths;
};
