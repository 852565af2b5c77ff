#pragma once

#include <cstring>
#include <type_traits>

/// A list of kinds (joint or shape classes), each with a static `s_kind` holding its `type` and `name`.
template <typename... Kinds> struct qxKindList
{
    /// Calls f(static_cast<Kind*>(nullptr)) for each kind, in order.
    template <typename F> static void ForEach(F&& f) { (f(static_cast<Kinds*>(nullptr)), ...); }

    /// Calls f for the kind of that type; false when the type is none of the kinds.
    template <typename Type, typename F> static bool WithType(Type type, F&& f)
    {
        return WithFirst([type](const auto& kind) { return kind.type == type; }, f);
    }
    /// Calls f for the kind of that name; false when no kind has it.
    template <typename F> static bool WithName(const char* name, F&& f)
    {
        return WithFirst([name](const auto& kind) { return std::strcmp(kind.name, name) == 0; }, f);
    }

private:
    template <typename Match, typename F> static bool WithFirst(Match match, F& f)
    {
        bool found = false;
        ForEach(
            [&](auto* tag)
            {
                if (!found && match(std::remove_pointer_t<decltype(tag)>::s_kind))
                {
                    found = true;
                    f(tag);
                }
            });
        return found;
    }
};
