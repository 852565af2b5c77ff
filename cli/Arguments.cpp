#include "cli/Arguments.h"

namespace
{
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name)
{
    for (const OptionSpec& spec : specs)
    {
        if (name == spec.name)
        {
            return &spec;
        }
    }
    return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char c)
{
    for (const OptionSpec& spec : specs)
    {
        if (spec.shortName != '\0' && spec.shortName == c)
        {
            return &spec;
        }
    }
    return nullptr;
}
} // namespace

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

bool ArgumentList::Parse(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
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

        const OptionSpec* spec = nullptr;
        std::string shown = word;
        std::string inlineValue;
        bool hasInlineValue = false;
        if (word[1] == '-')
        {
            std::string name = word.substr(2);
            const size_t equals = name.find('=');
            if (equals != std::string::npos)
            {
                inlineValue = name.substr(equals + 1);
                hasInlineValue = true;
                name = name.substr(0, equals);
                shown = "--" + name;
            }
            spec = FindLong(specs, name);
        }
        else if (word.size() == 2)
        {
            spec = FindShort(specs, word[1]);
        }
        if (spec == nullptr)
        {
            SetError("unknown option " + shown);
            continue;
        }

        const std::string name = spec->name;
        if (m_values.count(name) != 0)
        {
            SetError("option --" + name + " is given twice");
            continue;
        }
        if (!spec->takesValue)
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
            m_values[name] = words[++i];
        }
        else
        {
            SetError("option " + shown + " needs a value");
        }
    }
    return m_error.empty();
}
