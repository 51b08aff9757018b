#pragma once

#include <QString>

#include <functional>

class QWidget;

// The save dialog of the program: asks before overwriting, adds the default extension to a name
// typed without one. Tests answer it through a responder instead.
namespace SaveFileChooser {

struct Request
{
    QString caption;
    QString fileName;       // proposed
    QString filter;         // "Таблица Excel (*.xlsx)"
    QString defaultSuffix;  // "xlsx"
};

// The chosen path; empty when the user cancelled.
QString choose(QWidget *parent, const Request &request);

// Replaces the dialog; an empty function restores it.
void setResponder(std::function<QString(const Request &)> responder);

} // namespace SaveFileChooser
