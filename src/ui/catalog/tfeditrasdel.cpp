/*
 * Collects a section's name and content kind, translating between the LineKind values callers pass
 * and the rows of a three-entry combo box. In Add mode the kind starts unchosen and must be
 * picked. In Edit mode it is shown disabled, so a Works or Sections tip comes back unchanged
 * through tipOfRow. ShowEditRasdel writes name and tip back only on a result of 1.
 */
#include "tfeditrasdel.h"

#include "catalog/picklist.h"
#include "catalog/tfsearch.h"
#include "common/messages.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "estimate/contentline.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace {

constexpr int HelpTopic = 0;

// The rows of the content list.
enum ContentRow { NotChosen = 0, WorksRow = 1, SectionsRow = 2 };

// Any kind other than Works or Sections lands on the not-chosen row, which confirm refuses.
int rowOfTip(int tip)
{
    switch (tip) {
    case LineKind::Works: return WorksRow;
    case LineKind::Sections: return SectionsRow;
    default: return NotChosen;
    }
}

// Row 0, and -1 from an empty box, give 0.
int tipOfRow(int row)
{
    switch (row) {
    case WorksRow: return LineKind::Works;
    case SectionsRow: return LineKind::Sections;
    default: return 0;
    }
}

} // namespace

TfEditRasdel::TfEditRasdel(Database &db, Mode mode, int tip, const QString &name, QWidget *parent)
    : FormDialog(parent, HelpTopic), m_db(db)
{
    setObjectName(QStringLiteral("TfEditRasdel"));
    const bool editing = mode == Edit;
    setWindowTitle(editing ? QStringLiteral("Редактирование") : QStringLiteral("Добавить раздел"));

    m_name = new PickLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(FieldWidth::Name);
    m_name->setToolTip(QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    m_name->setText(name);
    connect(m_name, &PickLineEdit::pickRequested, this, &TfEditRasdel::pickName);

    m_content = new QComboBox(this);
    m_content->setObjectName(QStringLiteral("cbContent"));
    // The order of these entries must follow ContentRow, because the combo indices are used as
    // rows in both mappings.
    m_content->addItems({QStringLiteral("<Не выбрано>"), QStringLiteral("Работы, материалы и т.д."),
                         QStringLiteral("Подразделы")});
    // A stored section keeps its kind: it is shown, not chosen.
    m_content->setCurrentIndex(editing ? rowOfTip(tip) : NotChosen);
    m_content->setEnabled(!editing);
    // With the content box disabled in Edit mode, the name box has to be the last field.
    setLastField(editing ? static_cast<QWidget *>(m_name) : m_content);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_name);
    form->addRow(QStringLiteral("Содержит"), m_content);

    layOutFields(form, QStringLiteral("Отказаться от ввода"), 420);

    m_name->setFocus();
}

QString TfEditRasdel::name() const
{
    return m_name->text();
}

int TfEditRasdel::tip() const
{
    return tipOfRow(m_content->currentIndex());
}

void TfEditRasdel::pickName()
{
    // The chosen name replaces the typed one; a cancelled pick changes nothing.
    if (const std::optional<PickedValue> picked = pickFromList(m_db, PickList::Sections, this))
        m_name->setText(picked->text);
}

void TfEditRasdel::confirm()
{
    if (m_name->text().isEmpty())
        refuse(QStringLiteral("Не введено Название."), m_name);
    else if (m_content->currentIndex() == NotChosen)
        refuse(QStringLiteral("Не определено содержание раздела."), m_content);
    else
        done(1);
}

int ShowEditRasdel(QWidget *owner, Database &db, int mode, int x, int y, int &tip, QString &name)
{
    // The passed tip is ignored in Add mode, where the box starts on the not-chosen row.
    TfEditRasdel dialog(db, mode == 0 ? TfEditRasdel::Add : TfEditRasdel::Edit, tip, name, owner);
    Placement::place(&dialog, x, y);
    if (dialog.exec() != 1)
        return 2;
    name = dialog.name();
    tip = dialog.tip();
    return 1;
}
