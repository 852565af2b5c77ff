#pragma once

class Test;

using TestFactory = Test* (*)();

// One scene of the catalog: its title (list-box text and the title drawn over the view) and its factory.
struct CatalogEntry
{
    const char* title;
    TestFactory factory;
};

// The scenes in panel order, ended by an entry whose title and factory are both empty.
extern const CatalogEntry g_testEntries[];

// Number of entries before the terminator.
int CountTestEntries();

// A scene's stable name for scripts, the command line and Python: lower-case words joined by '-'. Unlike the index,
// a name stays with its scene when the catalog grows or is reordered; once given it never changes.
struct CatalogName
{
    const char* name;
    TestFactory factory;
};

// One name for every catalog entry, matched by factory and ended by an entry whose name and factory are both empty.
extern const CatalogName g_testNames[];

// The stable name of the catalog entry at `index`, or null when the index is outside the catalog.
const char* GetTestName(int index);

// The catalog index of the scene with this stable name (exact, lower case), or -1.
int FindTestByName(const char* name);
