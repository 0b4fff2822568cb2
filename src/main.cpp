/*
 * Hands the command line to engine_main, whose result becomes the exit status.
 */
#include "uci/uci.h"

int main(int argc, char** argv) { return engine_main(argc, argv); }
