/*
 * Keeps the throwing path of AddCount out of line; the count's name becomes part of the user's
 * message.
 */
#include "core/Counts.h"

#include <string>

ECountOverflow::ECountOverflow(std::string_view count)
    : std::runtime_error("The counts passed 9,223,372,036,854,775,807, the most a count can "
                         "hold, in " +
                         std::string(count) + "; the run ends without figures.") {}

void ThrowCountOverflow(std::string_view count) {
    throw ECountOverflow(count);
}
