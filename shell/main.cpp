/*
 * Hands the whole start and run of the program to runProgram.
 */
#include "shell/startup.h"

int main() { return runProgram(); }
