#pragma once
// A task's text as the command line brings it: the line breaks of a terminal or a script become the
// window's "\r\n", and the break that ends a piped text's last line is not part of the task.
#include <string>
#include <string_view>

std::string WindowLineBreaks(std::string_view text);
std::string WithoutLastLineBreak(std::string text);
