// What quorvane-cli tells on standard error.

#pragma once

#include <string_view>

// A message on standard error, after the program's name. Outside text in it (paths, a
// server's reply, a log's field) reaches the terminal with its control characters escaped.
void Complain(std::string_view message);
