/*
 * Asks for a single name and returns it with a result code. Only for kind PresetName does confirm
 * query the stored templates through Presets::nameTaken; other kinds only need a name that is not
 * empty. ShowEditName maps the exec result to 1 or 2 and copies the box back in either case.
 */
#include "tfeditname.h"

#include "common/messages.h"
#include "common/placement.h"
#include "estimate/presets.h"
#include "storage/schema.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int HelpTopic = 0;

// Edit mode always reads Редактирование; in Add mode the caption names a new template only for
// PresetName.
QString captionOf(int kind, TfEditName::Mode mode)
{
    if (mode == TfEditName::Edit)
        return QStringLiteral("Редактирование");
    return kind == TfEditName::PresetName ? QStringLiteral("Новый шаблон") : QStringLiteral("Добавление");
}

} // namespace

TfEditName::TfEditName(Database &db, int kind, Mode mode, const QString &text, QWidget *parent)
    : FormDialog(parent, HelpTopic), m_db(db), m_kind(kind), m_initial(text)
{
    setObjectName(QStringLiteral("TfEditName"));
    setWindowTitle(captionOf(kind, mode));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edText"));
    m_text->setMaxLength(FieldWidth::Name);
    if (mode == Edit)
        m_text->setText(text);
    setLastField(m_text);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_text);

    layOutFields(form, QStringLiteral("Отказаться от ввода"), 380);

    m_text->setFocus();
}

QString TfEditName::text() const
{
    return m_text->text();
}

void TfEditName::confirm()
{
    const QString name = m_text->text();
    if (name.isEmpty()) {
        refuse(QStringLiteral("Не введено Название."), m_text);
        return;
    }
    // Unchanged text needs no lookup, so renaming a template to its own name is not refused as
    // taken by itself. m_initial is kept in Add mode too, where the box starts empty.
    if (name == m_initial || m_kind != PresetName) {
        done(1);
        return;
    }
    runReporting([this, &name] {
        if (Presets::nameTaken(m_db, name))
            refuse(QStringLiteral("Значение <%1> уже существует. Введите другое.").arg(name), m_text);
        else
            done(1);
    });
}

int ShowEditName(QWidget *owner, Database &db, int kind, int mode, int x, int y, QString &text)
{
    TfEditName dialog(db, kind, mode == 1 ? TfEditName::Edit : TfEditName::Add, text, owner);
    Placement::place(&dialog, x, y);
    const int result = dialog.exec() == 1 ? 1 : 2;
    text = dialog.text();
    return result;
}
