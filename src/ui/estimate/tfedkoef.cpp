/*
 * A dialog for one coefficient of an estimate line. The name and value are typed, or picked
 * together from the coefficient list with Ctrl+Enter. confirm checks them and stores the row
 * through EstimateCommands: addCoefficient when the row's key is 0, editCoefficient otherwise. The
 * row as stored, with its key, becomes m_row, which ShowEdKoef reads back only after the dialog
 * ends with 1.
 */
#include "tfedkoef.h"

#include "catalog/picklist.h"
#include "catalog/tfsearch.h"
#include "common/messages.h"
#include "common/moneyedit.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "estimate/estimatecommands.h"
#include "format/formats.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int HelpTopic = 16;
} // namespace

// The mode sets the title, the save button's caption and whether the value field starts filled. A
// new coefficient always starts with an empty value, whatever row.koef holds.
TfEdKoef::TfEdKoef(EstimateCommands &commands, Mode mode, const QString &lineName, const KoefRow &row,
                   QWidget *parent)
    : FormDialog(parent, HelpTopic), m_commands(commands), m_row(row)
{
    setObjectName(QStringLiteral("TfEdKoef"));
    setWindowTitle((mode == New ? QStringLiteral("Новый коэффициент / ") : QStringLiteral("Редактирование / "))
                   + lineName);

    m_name = new PickLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(FieldWidth::KoefName);
    m_name->setToolTip(QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    m_name->setText(row.name);
    connect(m_name, &PickLineEdit::pickRequested, this, &TfEdKoef::pick);
    m_value = new MoneyEdit(Formats::CoefficientEntry, this);
    m_value->setObjectName(QStringLiteral("edKoef"));
    if (mode == Edit)
        m_value->setValue(row.koef);
    setLastField(m_value);

    auto *note = new QLabel(QStringLiteral("Примечание: коэффициент вводится десятичным числом. Например, если вы "
                                           "вводите наценку 15%, то нужно ввести значение 1,15."),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    QPushButton *save =
        mode == New ? confirmButton("btnSave", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения"))
                    : confirmButton("btnSave", QStringLiteral("Изменить"), QStringLiteral("Изменить запись"));
    QPushButton *cancel = cancelButton("btnCancel", QStringLiteral("Отказаться от ввода"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_name);
    form->addRow(QStringLiteral("Значение"), m_value);
    QHBoxLayout *buttons = buttonRow({}, {save, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    m_name->setFocus();
}

void TfEdKoef::pick()
{
    // A cancelled pick changes nothing. A pick replaces both the name and the value, converted
    // with Money::fromUnits, and moves the focus to the value so it can be checked before saving.
    if (const std::optional<PickedValue> picked = pickFromList(m_commands.db(), PickList::Coefficients, this)) {
        m_name->setText(picked->text);
        m_value->setValue(Money::fromUnits(picked->koef));
        m_value->setFocus();
    }
}

void TfEdKoef::confirm()
{
    // The checks run in order: name present, value present, value neither 1 nor 0, then a
    // confirmation for large values. Each refusal keeps the dialog open and puts the focus on the
    // field at fault.
    if (m_name->text().isEmpty())
        return refuse(QStringLiteral("Не введено Название коэффициента."), m_name);
    const std::optional<Money> value = m_value->value();
    if (!value)
        return refuse(QStringLiteral("Не введено Значение."), m_value);
    if (*value == Money::fromInt(1) || value->isZero())
        return refuse(QStringLiteral("Значение не должно быть равно 1 или 0."), m_value);
    // The question is asked from 2 upwards: 2 or 2.5 asks, 1.99 passes silently. Only the answer 1
    // from ShowMess goes on to save.
    if (*value >= Money::fromInt(2)) {
        const QPoint centre = Placement::centreOf(this);
        const QString shown = value->toString();
        if (ShowMess(2, centre.x(), centre.y(),
                     QStringLiteral("Введенный коэффициент слишком большой. Стоимость будет увеличена в ") + shown
                         + QStringLiteral(" раза. Ввести коэффициент?"),
                     QStringLiteral("Коэффициент = ") + shown) != 1) {
            m_value->setFocus();
            return;
        }
    }
    // Starting from the copy of m_row keeps its key, estimate and line. editCoefficient receives
    // both the row as loaded and the changed one.
    KoefRow row = m_row;
    row.name = m_name->text();
    row.koef = *value;
    std::optional<int> saved;  // nothing when the command failed and has told why
    runReporting([&] {
        saved = m_row.id == 0 ? m_commands.addCoefficient(row) : m_commands.editCoefficient(m_row, row);
    });
    // The command failed and runReporting has already reported it; the dialog stays open with what
    // was typed.
    if (!saved)
        return;
    // A returned key of 0 means nothing was stored, because the line's combined coefficient would
    // round to zero.
    if (*saved == 0)
        return refuse(QStringLiteral("С этим значением коэффициент строки округляется до нуля. Введите другое "
                                     "значение."),
                      m_value);
    // m_row is replaced only after a successful save, so a refused save still compares against the
    // row as first loaded.
    row.id = *saved;
    m_row = row;
    done(1);
}

// Mode 0 opens a new coefficient and any other mode an edit. Any result other than 1 returns 2 and
// leaves row as it was.
int ShowEdKoef(QWidget *owner, EstimateCommands &commands, int mode, int x, int y, const QString &lineName, KoefRow &row)
{
    TfEdKoef dialog(commands, mode == 0 ? TfEdKoef::New : TfEdKoef::Edit, lineName, row, owner);
    Placement::place(&dialog, x, y);
    if (dialog.exec() != 1)
        return 2;
    row = dialog.savedRow();
    return 1;
}
