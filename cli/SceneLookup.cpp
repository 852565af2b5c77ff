#include "cli/SceneLookup.h"

#include "cli/ExitStatus.h"
#include "cli/NumberText.h"

#include "scenes/framework/TestEntries.h"

int FindScene(const std::string& text)
{
    const int count = CountTestEntries();
    long long index = 0;
    if (ParseWholeNumber(text, count, &index))
    {
        return index < count ? static_cast<int>(index) : -1;
    }
    const int named = FindTestByName(text.c_str());
    if (named >= 0)
    {
        return named;
    }
    for (int i = 0; i < count; ++i)
    {
        if (text == g_testEntries[i].title)
        {
            return i;
        }
    }
    return -1;
}

int FailUnknownScene(const std::string& text)
{
    return Fail(k_exitFailure,
                "no scene '%.80s': give an index from 0 to %d, a name or an exact title (see 'qorvath list --names')",
                text.c_str(), CountTestEntries() - 1);
}
