/*
 * Sorts a subcommand's words into option values, positional words and a help flag in one pass from
 * left to right. An error is recorded but does not stop the pass, so a later help request is still
 * seen. Values are stored under the rule's long name, whichever form was typed. Parse adds to the
 * members without clearing them, so one object serves one line.
 */
#include "cli/Arguments.h"

namespace
{
const OptionRule* FindLong(const std::vector<OptionRule>& rules, const std::string& name)
{
    for (const OptionRule& rule : rules)
    {
        if (name == rule.name)
        {
            return &rule;
        }
    }
    return nullptr;
}

// A '\0' short name marks a rule that has only its long form and never matches.
const OptionRule* FindShort(const std::vector<OptionRule>& rules, char c)
{
    for (const OptionRule& rule : rules)
    {
        if (rule.shortName != '\0' && rule.shortName == c)
        {
            return &rule;
        }
    }
    return nullptr;
}
} // namespace

// A flag that was given yields a pointer to an empty string, not null.
const std::string* ArgumentList::Value(const std::string& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

void ArgumentList::SetError(const std::string& error)
{
    if (m_error.empty())
    {
        m_error = error;
    }
}

bool ArgumentList::Parse(const std::vector<std::string>& words, const std::vector<OptionRule>& rules)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // An empty word is positional too, while "-5" counts as an option unless it follows "--"
        // or is taken as a value.
        if (optionsEnded || word.size() < 2 || word[0] != '-')
        {
            // A lone "-" is a word like any other.
            m_positionals.push_back(word);
            continue;
        }
        if (word == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help")
        {
            m_help = true;
            continue;
        }

        const OptionRule* rule = nullptr;
        std::string shown = word;
        std::string inlineValue;
        bool hasInlineValue = false;
        if (word[1] == '-')
        {
            std::string name = word.substr(2);
            // Only the first '=' splits: "--out=a=b" gives the name "out" and the value "a=b", and
            // "--out=" gives an empty value.
            const size_t equals = name.find('=');
            if (equals != std::string::npos)
            {
                inlineValue = name.substr(equals + 1);
                hasInlineValue = true;
                name = name.substr(0, equals);
                shown = "--" + name;
            }
            rule = FindLong(rules, name);
        }
        else if (word.size() == 2)
        {
            rule = FindShort(rules, word[1]);
        }
        if (rule == nullptr)
        {
            SetError("unknown option " + shown);
            continue;
        }

        const std::string name = rule->name;
        if (m_values.count(name) != 0)
        {
            SetError("option --" + name + " is given twice");
            continue;
        }
        if (!rule->takesValue)
        {
            if (hasInlineValue)
            {
                SetError("option --" + name + " takes no value");
                continue;
            }
            m_values[name] = "";
            continue;
        }
        if (hasInlineValue)
        {
            m_values[name] = inlineValue;
        }
        else if (i + 1 < words.size())
        {
            // The next word is taken whatever it looks like, so in "--out --help" the value is
            // "--help" and no help is requested.
            m_values[name] = words[++i];
        }
        else
        {
            SetError("option " + shown + " needs a value");
        }
    }
    return m_error.empty();
}
