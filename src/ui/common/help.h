#pragma once

#include <QString>

// Help: one page per topic number, shown in the help window. F1 in each window opens its topic.
namespace Help {

void showTopic(int topic);
// The page of a topic, as HTML; a topic without a page of its own gets the contents page.
QString pageFor(int topic);

// Closes the help window, if one is open: the program ends with the journal.
void closeWindow();

} // namespace Help
