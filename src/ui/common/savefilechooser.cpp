/*
 * Returns a path to save to. When a responder is set it answers the request; otherwise a modal
 * save dialog is built from the request.
 */
#include "savefilechooser.h"

#include <QFileDialog>

namespace SaveFileChooser {

namespace {
std::function<QString(const Request &)> theResponder;
} // namespace

QString choose(QWidget *parent, const Request &request)
{
    // With a responder set, no dialog opens and its answer is returned as it stands.
    if (theResponder)
        return theResponder(request);
    QFileDialog dialog(parent, request.caption, request.fileName, request.filter);
    dialog.setObjectName(QStringLiteral("dlgSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    // Cancelling, or accepting with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void setResponder(std::function<QString(const Request &)> responder)
{
    theResponder = std::move(responder);
}

} // namespace SaveFileChooser
