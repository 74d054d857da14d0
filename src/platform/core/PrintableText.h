// Text from outside (names in scene data, script lines) made safe to put in a message.
#pragma once

#include <string>
#include <string_view>

// `text` with every control byte (NUL, newline, escape, ...) and backslash written as an
// escape (\0, \n, \x1b, \\), so that a message is never cut short or able to move the
// terminal's cursor. Other bytes, UTF-8 included, stay as they are.
std::string Printable(std::string_view text);
