/*
 * Builds and runs the modal dialog that creates or edits an estimate's header. The constructor
 * loads the header (proposed values for a new one, the stored row otherwise) and lays out the
 * date, the number and five text boxes backed by pick lists, then fills the date and number.
 * confirm checks those two, copies every box into a copy of the loaded header and writes it
 * through NewEstimate::create or EstimateHeaders::update. It closes with 1 only after the write
 * succeeded. ShowEditTitle wraps the dialog for callers that pass numeric modes and read result
 * codes.
 */
#include "tfedittitle.h"

#include "catalog/picklist.h"
#include "catalog/tfsearch.h"
#include "common/dateedit.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int HelpTopic = 6;
} // namespace

TfEditTitle::TfEditTitle(Database &db, Mode mode, int key, int valutaDefault, QWidget *parent,
                         const NewEstimateSource &source)
    : FormDialog(parent, HelpTopic), m_db(db), m_mode(mode), m_source(source)
{
    setObjectName(QStringLiteral("TfEditTitle"));
    if (mode == New) {
        // A new header starts from values proposed for today's date and valutaDefault; the key
        // argument is not read in this mode.
        m_header = EstimateHeaders::proposeNew(db, QDate::currentDate(), valutaDefault);
    } else if (const std::optional<EstimateHeader> stored = EstimateHeaders::load(db, key)) {
        m_header = *stored;
    } else {
        // An estimate that can no longer be loaded stops construction, so no dialog is ever shown
        // for it.
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
    }
    const bool isNew = mode == New;
    setWindowTitle(isNew ? QStringLiteral("Новая смета") : QStringLiteral("Редактирование"));

    auto *heading = new QLabel(isNew ? QStringLiteral("Создать смету") : QStringLiteral("Свойства сметы"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 3);
    heading->setFont(headingFont);

    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("edDate"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edNn"));
    // At least 1: the box takes no leading zero.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]\\d{0,8}")), m_number));
    m_number->setMaximumWidth(90);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date, 1);
    dateRow->addSpacing(12);
    dateRow->addWidget(new QLabel(QStringLiteral("№"), this));
    dateRow->addWidget(m_number);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Дата"), dateRow);
    form->addRow(QStringLiteral("Заказчик"), m_customer = addTextBox("edCustomer", m_header.customer, PickList::Customers));
    form->addRow(QStringLiteral("Объект"), m_object = addTextBox("edObject", m_header.objectD, PickList::Objects));
    form->addRow(QStringLiteral("Вид работы"), m_work = addTextBox("edTipWork", m_header.tipWork, PickList::WorkKinds));
    form->addRow(QStringLiteral("Подрядчик"),
                 m_contractor = addTextBox("edContractor", m_header.contractor, PickList::Contractors));
    form->addRow(QStringLiteral("Бригада"), m_brigade = addTextBox("edBrigade", m_header.brigade, PickList::Brigades));
    setLastField(m_brigade);

    QPushButton *save =
        isNew ? confirmButton("btnSave", QStringLiteral("Создать"), QStringLiteral("Создать смету (F10)"))
              : confirmButton("btnSave", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения (F10)"));
    // Made in the order they stand, which is the order Tab takes them in.
    QPushButton *cancel = cancelButton("btnCancel", QStringLiteral("Отказаться от изменений (Esc)"));
    QPushButton *help = button("btnHelp", QStringLiteral("Справка"), QStringLiteral("Вызвать справку (F1)"));
    connect(help, &QPushButton::clicked, this, [] { Help::showTopic(HelpTopic); });
    QHBoxLayout *buttons = buttonRow({save, cancel}, {help});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // Only the date and the number are filled here; each text box got its text when addTextBox
    // created it.
    fillFields();
    m_date->setFocus();
}

PickLineEdit *TfEditTitle::addTextBox(const char *objectName, const QString &text, int pickKind)
{
    auto *box = new PickLineEdit(this);
    box->setObjectName(QLatin1String(objectName));
    // Caps typed text at FieldWidth::Name.
    box->setMaxLength(FieldWidth::Name);
    box->setToolTip(QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    box->setText(text);
    // box and pickKind are captured by value, so each box's Ctrl+Enter opens its own list and
    // fills that same box.
    connect(box, &PickLineEdit::pickRequested, this, [this, box, pickKind] { pick(box, pickKind); });
    return box;
}

void TfEditTitle::fillFields()
{
    m_date->setDate(m_header.dateD);
    // An estimate without a number leaves the box blank; confirm then refuses until one is typed.
    m_number->setText(m_header.nn ? QString::number(*m_header.nn) : QString());
}

void TfEditTitle::pick(PickLineEdit *box, int kind)
{
    // When the list is closed without a choice the box keeps its text.
    if (const std::optional<PickedValue> picked = pickFromList(m_db, kind, this))
        box->setText(picked->text);
}

void TfEditTitle::confirm()
{
    const QDate date = m_date->date();
    if (!date.isValid())
        return refuse(m_date->isBlank() ? QStringLiteral("Не указана Дата.") : DateEdit::invalidText(), m_date);
    bool numberOk = false;
    // Empty text makes toInt fail, which reports as a missing number like any value below 1.
    const int number = m_number->text().toInt(&numberOk);
    if (!numberOk || number < 1)
        return refuse(QStringLiteral("Не указан Номер."), m_number);
    // Starting from the loaded header carries every field the dialog does not edit, such as id
    // when editing, into the row that is written.
    EstimateHeader edited = m_header;
    edited.dateD = date;
    edited.nn = number;
    edited.customer = m_customer->text();
    edited.objectD = m_object->text();
    edited.tipWork = m_work->text();
    edited.contractor = m_contractor->text();
    edited.brigade = m_brigade->text();
    try {
        if (m_mode == New)
            edited.id = NewEstimate::create(m_db, edited, m_source, m_header.nn);
        else
            EstimateHeaders::update(m_db, edited);
    } catch (const StoreError &error) {
        // On a failed write the dialog stays open with the user's input, so it can be corrected or
        // cancelled.
        showError(error.fullText());
        return;
    } catch (const MoneyError &error) {
        showError(error.message());
        return;
    }
    // Only a successful write updates m_header and m_savedKey; after a cancel or a failure
    // savedKey stays 0.
    m_header = edited;
    m_savedKey = edited.id;
    done(1);
}

int ShowEditTitle(QWidget *owner, Database &db, int mode, int x, int y, int &key, int valutaDefault,
                  const NewEstimateSource &source)
{
    // Mode 0 means New; any other value means Edit.
    TfEditTitle dialog(db, mode == 0 ? TfEditTitle::New : TfEditTitle::Edit, key, valutaDefault, owner, source);
    Placement::place(&dialog, x, y);
    // Any other result of exec, such as Esc or closing the window, is reported as 2.
    const int result = dialog.exec() == 1 ? 1 : 2;
    // In edit mode key is left untouched.
    if (result == 1 && mode == 0)
        key = dialog.savedKey();
    return result;
}
