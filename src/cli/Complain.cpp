/*
 * Prints one prefixed line on standard error, escaping only the message.
 */
#include "cli/Complain.h"

#include "core/Helpers.h"

#include <iostream>

void Complain(std::string_view message) {
    std::cerr << "quorvane-cli: " << TerminalText(message) << '\n';
}
