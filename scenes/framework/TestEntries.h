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
