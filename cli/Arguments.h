#pragma once

#include <map>
#include <string>
#include <vector>

// One option a subcommand accepts: "--name", optionally also "-c", with or without a value.
struct OptionRule
{
    const char* name;
    char shortName;
    bool takesValue;
};

// A subcommand's arguments split into options and positional words. Options are "--name value",
// "--name=value", "-c value" or a bare "--flag"; "--" ends the options; "-h" and "--help" are always known.
class ArgumentList
{
public:
    // False when the words do not fit the rules; Error() then says why. Help is still noticed after an error.
    bool Parse(const std::vector<std::string>& words, const std::vector<OptionRule>& rules);

    bool HelpRequested() const { return m_help; }
    const std::string& Error() const { return m_error; }
    // Whether the option (by its long name) was given.
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    // The option's value, or null when it was not given.
    const std::string* Value(const std::string& name) const;
    const std::vector<std::string>& Positionals() const { return m_positionals; }

private:
    // Records the first problem only: it is the one a user meets first on the line.
    void SetError(const std::string& error);

    bool m_help = false;
    std::string m_error;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_positionals;
};
