#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

class Database;

// A stored template: a copy of an estimate's content (its lines with their keys, quantities,
// prices and totals, and their coefficients) without the header. Its lines live in BPresets and
// its coefficients in KPresets, both with IdSmeta holding the template's Id.
struct Preset
{
    int id = 0;
    QString name;

    bool operator==(const Preset &) const = default;
};

namespace Presets {

// Every template, by name in Russian order.
QList<Preset> list(Database &db);

// Whether the estimate has anything to keep: a line besides its root.
bool hasContent(Database &db, int smetaId);

// Whether a template of exactly this name (letter case counting) exists, besides the one of
// exceptId (templates' keys start at 1: 0 excepts none).
bool nameTaken(Database &db, const QString &name, int exceptId = 0);

// Stores the estimate's lines and coefficients as a new template with their keys unchanged; the
// estimate itself is not touched. Returns the template's Id, or nothing (and writes nothing)
// when the estimate has no content. Refused (StoreError) when the name is taken meanwhile.
std::optional<int> saveFromEstimate(Database &db, int smetaId, const QString &name);

// Whether the database holds the template as a list shows it: another workstation may have
// deleted or renamed it.
bool isAsShown(Database &db, const Preset &shown);

// Renames the template a list shows; refused (nothing written) when isAsShown is false or another
// template has the name.
void rename(Database &db, const Preset &shown, const QString &name);

// Deletes the template a list shows with its lines and coefficients; refused (nothing written)
// when isAsShown is false.
void remove(Database &db, const Preset &shown);

// Gives an estimate that has no lines yet the lines and coefficients of a template, with their
// keys, parents, order and totals unchanged.
void copyInto(Database &db, int presetId, int smetaId);

} // namespace Presets

// The templates for choosing: one column "Название".
class PresetListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PresetListModel(QObject *parent = nullptr);

    void setRows(const QList<Preset> &rows);
    const Preset &rowAt(int row) const { return m_rows.at(row); }
    // The row of a template, or -1.
    int rowOf(int presetId) const;
    // Takes a template out of the list shown.
    void removePreset(int presetId);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Preset> m_rows;
};
