#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace screentest {

// What a command printed, and whether it ran and ended with status 0.
struct CommandResult {
    std::string output;
    bool succeeded{false};
};

// Where a command's errors go: away, or into its output after what it prints.
enum class Errors { discarded, inOutput };

// Runs the program (found on PATH) with the arguments as they are, no shell between, and waits for it;
// its standard input is /dev/null.
CommandResult runCommand(const std::vector<std::string>& arguments, Errors errors = Errors::discarded);

// The oracle: the engine's own command, exiftool, and what it prints.
std::string exiftool(std::vector<std::string> arguments);
// Its JSON (-j is added) for one file: the file's object; null when it reads nothing.
nlohmann::json exiftoolJSON(std::vector<std::string> arguments);
// The tag's printed value as exiftool reads it from the file, without the line's end; empty when the file
// has none.
std::string tagValue(const std::string& file, const std::string& tag);

} // namespace screentest
