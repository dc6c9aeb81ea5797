#pragma once

#include <string>
#include <vector>

// Strict UTF-16 to UTF-8: text that is not valid UTF-16 (a lone surrogate) becomes empty.
std::string toUtf8(const std::wstring& text);

// The process's command-line arguments after the program path, in UTF-8 and in their order;
// none when the command line cannot be split.
std::vector<std::string> commandLineArguments();
