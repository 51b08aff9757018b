/*
 * Dialog for where the database lies and how often lists refresh. Two radio buttons choose between
 * the folder panel and the ServerFields, and showChoice enables only the chosen one. confirm
 * gathers all the fields into a NetSettings and clears the server host when the folder is chosen.
 * It then lets NetSettings::save check and write korvena.ini, and the dialog closes only when the
 * save succeeds. ShowNetSettings builds, places and runs the dialog modally and returns exec's
 * result.
 */
#include "tfnet.h"

#include "common/messages.h"
#include "common/placement.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "serverfields.h"
#include "storage/storeerror.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int HelpTopic = 15;
}

TfNet::TfNet(IniFile &ini, const NetSettings &current, QWidget *parent)
    : FormDialog(parent, HelpTopic), m_ini(ini)
{
    setObjectName(QStringLiteral("TfNet"));
    setWindowTitle(QStringLiteral("Параметры работы в сети"));

    m_folderChosen = new QRadioButton(QStringLiteral("Папка с базой данных"), this);
    m_folderChosen->setObjectName(QStringLiteral("rbFolder"));
    m_serverChosen = new QRadioButton(QStringLiteral("Сервер PostgreSQL"), this);
    m_serverChosen->setObjectName(QStringLiteral("rbServer"));
    (current.server.chosen() ? m_serverChosen : m_folderChosen)->setChecked(true);
    // Only the server button's toggled is connected. Both buttons share this parent and so are
    // exclusive, which means switching either one toggles the server button, and one slot covers
    // both.
    connect(m_serverChosen, &QRadioButton::toggled, this, &TfNet::showChoice);

    m_folderBox = new QWidget(this);
    auto *pathLabel = new QLabel(QStringLiteral("Путь к базе данных"), m_folderBox);
    m_path = new QLineEdit(current.pathToDB, m_folderBox);
    m_path->setObjectName(QStringLiteral("edPath"));
    // The folder browser is a trailing action inside the path field rather than a separate button.
    QAction *browse = m_path->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("btnPath"));
    browse->setToolTip(QStringLiteral("Выбрать папку"));
    connect(browse, &QAction::triggered, this, &TfNet::choosePath);
    pathLabel->setBuddy(m_path);

    auto *note = new QLabel(QStringLiteral("Требования к пути: 1) Не допускается путь, имеющий кириллицу. \n"
                                           "2) Сетевой диск должен быть обозначен латинской буквой, например F: \n"
                                           "3) Сетевым диском может быть только корневой каталог диска."),
                            m_folderBox);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    auto *folderLayout = new QVBoxLayout(m_folderBox);
    folderLayout->setContentsMargins(20, 0, 0, 0);
    folderLayout->addWidget(pathLabel);
    folderLayout->addWidget(m_path);
    folderLayout->addWidget(note);

    m_server = new ServerFields(current.server, this);
    m_server->setContentsMargins(20, 0, 0, 0);

    m_refresh = new QCheckBox(QStringLiteral("Обновлять списки, в секундах"), this);
    m_refresh->setObjectName(QStringLiteral("chRefresh"));
    m_refresh->setChecked(current.refresh);
    m_period = new QSpinBox(this);
    m_period->setObjectName(QStringLiteral("edPeriod"));
    // The period runs from 0 to 86400 seconds. The spin box is enabled only while refresh is
    // checked, at the start and then through the toggled signal.
    m_period->setRange(0, 86400);
    m_period->setValue(current.periodRefresh);
    m_period->setEnabled(current.refresh);
    connect(m_refresh, &QCheckBox::toggled, m_period, &QWidget::setEnabled);

    auto *refreshRow = new QHBoxLayout;
    refreshRow->addWidget(m_refresh);
    refreshRow->addWidget(m_period);
    refreshRow->addStretch();
    QHBoxLayout *buttons =
        buttonRow({}, {confirmButton("btnSave", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения (F10)")),
                       cancelButton("btnCancel", QStringLiteral("Отказаться от изменений (Esc)"))});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_folderChosen);
    layout->addWidget(m_folderBox);
    layout->addWidget(m_serverChosen);
    layout->addWidget(m_server);
    layout->addSpacing(8);
    layout->addLayout(refreshRow);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(460, 420);
    // Called once so the enabled panels match the initial choice; toggled covers only later
    // changes.
    showChoice();
}

void TfNet::showChoice()
{
    m_folderBox->setEnabled(m_folderChosen->isChecked());
    m_server->setEnabled(m_serverChosen->isChecked());
}

void TfNet::choosePath()
{
    // The folder dialog starts at the current text. Cancel returns an empty string, which leaves
    // the field unchanged.
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Путь к базе данных"), m_path->text());
    if (!dir.isEmpty())
        m_path->setText(withTrailingSeparator(dir));
}

void TfNet::confirm()
{
    // The path and refresh values are taken even when the server is chosen, so all the settings
    // are saved together.
    NetSettings chosen{m_path->text(), m_refresh->isChecked(), m_period->value(), m_server->value()};
    if (m_folderChosen->isChecked())
        chosen.server.host.clear();  // the folder again; the server's other fields are kept for later
    else if (!chosen.server.chosen())
        return refuse(QStringLiteral("Укажите имя или адрес сервера базы данных."), m_server->hostField());
    try {
        // save reports what it refused, and only Saved goes on to the restart message and accept.
        // A StoreError while writing is shown and leaves the dialog open.
        switch (chosen.save(m_ini)) {
        case NetSettings::Result::Saved: break;
        case NetSettings::Result::NoDatabase:
            ShowMess(1, 1, 0, QStringLiteral("Неверный путь к базе данных. Установите правильный."),
                     QStringLiteral("Ошибка"));
            // The dialog stays open so that the path can be corrected.
            return;
        case NetSettings::Result::NoServerDatabase:
            return refuse(QStringLiteral("Укажите имя базы данных на сервере."), m_server->databaseField());
        }
    } catch (const StoreError &error) {
        showError(error.fullText());
        return;
    }
    ShowMess(1, 1, 0, QStringLiteral("Изменения в настройках вступят в силу после перезагрузки программы."),
             QStringLiteral("Сообщение"));
    accept();
}

int ShowNetSettings(QWidget *owner, IniFile &ini, const NetSettings &current)
{
    TfNet dialog(ini, current, owner);
    Placement::place(&dialog, 1, 0);
    // Returns exec's result, so the caller can tell whether the settings were saved.
    return dialog.exec();
}
