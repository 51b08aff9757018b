#pragma once

// The whole run of the program: one copy per user, start-up, the journal, the event loop.
int runProgram(int argc, char *argv[]);
