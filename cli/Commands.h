#pragma once

#include <string>
#include <vector>

// The subcommands. Each takes the words after its name and returns the program's exit status.

// Prints the catalog, one "index<TAB>title" line per scene.
int ListCommand(const std::vector<std::string>& words);
// Steps a scene headless and prints its world's summary and the profile's averages.
int RunCommand(const std::vector<std::string>& words);
// Steps a scene headless, then writes its world as a JSON document.
int SaveCommand(const std::vector<std::string>& words);
// Reads a world document, steps it and prints its summary (and its dump).
int LoadCommand(const std::vector<std::string>& words);
