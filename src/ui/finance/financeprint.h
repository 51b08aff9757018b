#pragma once

#include "finance/finance.h"

class AppContext;
class QWidget;

// The printout of an estimate's payments (report kind 10) or expenses (kind 11) through the
// report host: its data read afresh, then previewed with the template of its kind. Returns the
// host's result; 0 when nothing was shown (the user has been told why).
int printFinance(QWidget *owner, AppContext &context, Finance::Book book, int smetaId);
