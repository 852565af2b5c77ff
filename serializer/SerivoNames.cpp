// The name registry and the numbering of the last document written.
#include "serializer/Serivo.h"

namespace
{
// Uses find, not operator[], so asking about an unknown object adds no entry. An object stored
// with an empty name and one never stored both give "".
template <typename Object> std::string NameOf(const std::map<Object*, std::string>& names, Object* object)
{
    const auto found = names.find(object);
    return found != names.end() ? found->second : std::string();
}

// A linear scan in key order, which is the order of the pointers and not of creation; among equal
// names, the one returned can therefore differ between runs.
template <typename Object> Object* FirstNamed(const std::map<Object*, std::string>& names, const std::string& name)
{
    for (const auto& entry : names)
    {
        if (entry.second == name)
        {
            return entry.first;
        }
    }
    return nullptr;
}

// The vector is not cleared first: with 2 elements already in it and 3 matches, the result is 5,
// not 3.
template <typename Object>
int AllNamed(const std::map<Object*, std::string>& names, const std::string& name, std::vector<Object*>& objects)
{
    for (const auto& entry : names)
    {
        if (entry.second == name)
        {
            objects.push_back(entry.first);
        }
    }
    return int(objects.size());
}

// The first object of a document also has index 0, so a result of 0 alone does not show that the
// object was written.
template <typename Object> int32 IndexOf(const std::map<Object*, int32>& indexes, Object* object)
{
    const auto found = indexes.find(object);
    return found != indexes.end() ? found->second : 0;
}
} // namespace

Serivo::Serivo(bool plainFloats) : m_writePlainFloats(plainFloats) {}

void Serivo::setBodyName(qxBody* body, const char* name)
{
    // A null name is stored as "" because a std::string cannot be assigned from null. The entry
    // remains, so getBodyByName("") can find this body, but not one that was never given an entry.
    m_bodyNames[body] = name != nullptr ? name : "";
}

void Serivo::setFixtureName(qxFixture* fixture, const char* name)
{
    m_fixtureNames[fixture] = name != nullptr ? name : "";
}

void Serivo::setJointName(qxJoint* joint, const char* name)
{
    m_jointNames[joint] = name != nullptr ? name : "";
}

std::string Serivo::getBodyName(qxBody* body)
{
    return NameOf(m_bodyNames, body);
}

std::string Serivo::getFixtureName(qxFixture* fixture)
{
    return NameOf(m_fixtureNames, fixture);
}

std::string Serivo::getJointName(qxJoint* joint)
{
    return NameOf(m_jointNames, joint);
}

qxBody* Serivo::getBodyByName(const std::string& name)
{
    return FirstNamed(m_bodyNames, name);
}

qxFixture* Serivo::getFixtureByName(const std::string& name)
{
    return FirstNamed(m_fixtureNames, name);
}

qxJoint* Serivo::getJointByName(const std::string& name)
{
    return FirstNamed(m_jointNames, name);
}

int Serivo::getBodiesByName(const std::string& name, std::vector<qxBody*>& bodies)
{
    return AllNamed(m_bodyNames, name, bodies);
}

int Serivo::getFixturesByName(const std::string& name, std::vector<qxFixture*>& fixtures)
{
    return AllNamed(m_fixtureNames, name, fixtures);
}

int Serivo::getJointsByName(const std::string& name, std::vector<qxJoint*>& joints)
{
    return AllNamed(m_jointNames, name, joints);
}

// Reading a document leaves this numbering untouched, since buildWorld keeps its own positions in
// m_readBodies and m_readJoints.
int32 Serivo::lookupBodyIndex(qxBody* body)
{
    return IndexOf(m_bodyIndexes, body);
}

int32 Serivo::lookupJointIndex(qxJoint* joint)
{
    return IndexOf(m_jointIndexes, joint);
}
