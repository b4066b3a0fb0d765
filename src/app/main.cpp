/*
 * Hands the program to RunApplication, whose result becomes the exit status.
 */
#include "app/run_app.h"

int main() { return bz::RunApplication(); }
