/*
 * Pairs each CSV column and overlay label with a pointer to its qxProfile member, so that loops
 * write headers, rows and averages in one shared order.
 */
#include "cli/ProfileFields.h"

const ProfileField k_profileFields[k_profileFieldCount] = {
    {"step", "step", &qxProfile::step},
    {"collide", "collide", &qxProfile::collide},
    {"solve", "solve", &qxProfile::solve},
    {"solveInit", "solve init", &qxProfile::solveInit},
    {"solveVelocity", "solve velocity", &qxProfile::solveVelocity},
    {"solvePosition", "solve position", &qxProfile::solvePosition},
    {"broadphase", "broad-phase", &qxProfile::broadphase},
    {"solveTOI", "solveTOI", &qxProfile::solveTOI},
};
