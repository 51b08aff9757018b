#pragma once

#include "common/commandset.h"
#include "estimate/presets.h"

#include <QDialog>

class Database;
class PresetListModel;
class QTableView;

// "Шаблоны": the stored templates, to choose one, rename or delete them. Result 1 chosen, 2
// cancelled or closed.
class TfPresets : public QDialog
{
    Q_OBJECT

public:
    explicit TfPresets(Database &db, QWidget *parent = nullptr);

    // The commands of the window.
    void choose();
    void rename();
    void remove();

    // The template under the cursor as the list shows it; Id 0 when the list is empty.
    Preset currentPreset() const;
    PresetListModel *listModel() const { return m_model; }

private:
    void buildCommands();
    void buildLayout();
    void reloadAt(int presetId);
    void setCurrentRow(int row);
    void updateCommands();

    Database &m_db;
    PresetListModel *m_model;
    QTableView *m_list;
    CommandSet m_actions;
};

// Shows the templates centred on (x, y). Returns 1 when one was chosen, 2 when cancelled;
// preset receives the template under the cursor whatever the result (Id 0 when there is none).
int ShowPresets(QWidget *owner, Database &db, int x, int y, Preset &preset);

// "Сохранить как шаблон" of the estimate editor, centred on (x, y), the editor's centre: refuses
// an estimate without content, asks for the template's name and stores the estimate's content
// under it. Returns 1 when a template was stored, 0 otherwise.
int SavePresetFromEstimate(QWidget *owner, Database &db, int smetaId, int x, int y);
