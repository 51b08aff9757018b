#include "tfabout.h"

#include "fonts.h"
#include "placement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a fixed-size about dialog: a coloured picture strip on the left and, beside it, the
// title, the build and a close button held at the bottom by a stretch. Closing accepts.
TfAbout::TfAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfAbout"));
    setWindowTitle(QStringLiteral("О программе"));

    auto *strip = new QLabel(this);
    strip->setObjectName(QStringLiteral("imgStrip"));
    // The strip keeps 60 pixels of the 320-wide window; the text column takes the rest.
    strip->setFixedWidth(60);
    strip->setPixmap(QPixmap(QStringLiteral(":/icons/about-strip.svg")));
    strip->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Auto-fill is needed for the palette's window colour to be painted behind the picture.
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, QColor(0x2f, 0x5d, 0x8a));
    strip->setPalette(stripPalette);

    auto *title = new QLabel(QStringLiteral("Корвена 2009"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(Fonts::heading(17));

    auto *build = new QLabel(QStringLiteral("build 2"), this);
    build->setObjectName(QStringLiteral("lblBuild"));

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->setContentsMargins(16, 16, 16, 16);
    text->addWidget(title);
    text->addWidget(build);
    text->addStretch();
    text->addWidget(close, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    layout->addLayout(text);
    setFixedSize(320, 160);
}

void TfAbout::showModal(QWidget *parent)
{
    // A dialog on the stack: exec() blocks until it is closed, and the dialog is destroyed on
    // return.
    TfAbout about(parent);
    Placement::place(&about, 1, 0);
    about.exec();
}
