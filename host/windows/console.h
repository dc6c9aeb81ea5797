#pragma once

// Gives the program the console of the process that started it or, under a debugger, a new one.
// Without either the program runs without a console.
void attachConsole();
