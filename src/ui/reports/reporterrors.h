#pragma once

#include <QString>

class QWidget;
class ReportError;

// The whole text of a report's error as the user reads it: the message, then the library's own
// words on a line of their own when there are any.
QString reportErrorText(const ReportError &error);

// Shows a report's error in the message dialog, kind 3 "Ошибка", centred on the window.
void showReportError(const ReportError &error, const QWidget *window);
