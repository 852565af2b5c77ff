#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/qorvath.h"

// Writes a world as a JSON document and builds worlds from such documents. Keeps names for bodies, fixtures and
// joints, which the documents carry, and the numbering of the bodies and joints of the last document written.
// Owns no engine object: a world it builds belongs to the caller.
class Serivo
{
public:
    // plainFloats: real numbers as JSON numbers; otherwise as 8-digit hex strings of their bit patterns.
    explicit Serivo(bool plainFloats);

    // The document text; "" for a null world.
    std::string writeToString(qxWorld* world);
    // Replaces the file's contents with the document, or leaves the file as it was when writing fails.
    // False (with a message) when the file could not be written; false and silent for a null argument.
    bool writeToFile(qxWorld* world, const char* filename);
    // A new world, or null (with the parser's messages) when the text is not a JSON object.
    qxWorld* readFromString(const std::string& text);
    // A new world, or null for a null name, a file that cannot be opened or a content that is not a JSON object.
    qxWorld* readFromFile(const char* filename);

    // The world document; renumbers the bodies and joints.
    Json::Value qxj(qxWorld* world);
    // One body object with its fixtures.
    Json::Value qxj(qxBody* body);
    // One fixture object.
    Json::Value qxj(qxFixture* fixture);
    // One joint object; its body and joint indexes come from the current numbering.
    Json::Value qxj(qxJoint* joint);

    // A new world with its bodies and joints; null when the value is not an object.
    qxWorld* j2qxWorld(const Json::Value& value);
    // One new body with its fixtures and mass data; null when the element cannot be built.
    qxBody* j2qxBody(qxWorld* world, const Json::Value& value);
    // One new fixture; null when the value is null, holds no shape or cannot be built.
    qxFixture* j2qxFixture(qxBody* body, const Json::Value& value);
    // One new joint; null when its bodies or joints are not among those read, or it cannot be built.
    qxJoint* j2qxJoint(qxWorld* world, const Json::Value& value);

    // Sets object[name] to a scalar float in this serializer's mode.
    void floatToJson(const char* name, float value, Json::Value& object);
    // index -1: sets object[name] to a vector; index >= 0: sets vertex `index` of the vertex list object[name].
    void vecToJson(const char* name, qxVec2 v, Json::Value& object, int index = -1);
    // The eight uppercase hex digits of the float's bit pattern.
    std::string floatToHex(float value);
    // The float with the bit pattern of eight uppercase hex digits; 0 for any other string.
    float hexToFloat(const std::string& text);
    // object[name] as a scalar float; the default when absent, null or not a float.
    float jsonToFloat(const char* name, const Json::Value& object, float defaultValue = 0.0f);
    // index -1: object[name] as a vector; index >= 0: vertex `index` of the vertex list object[name]. The default
    // when absent or not a vector.
    qxVec2 jsonToVec(const char* name, const Json::Value& object, int index = -1,
                     qxVec2 defaultValue = qxVec2(0.0f, 0.0f));

    // Stores a name, replacing any earlier one.
    void setBodyName(qxBody* body, const char* name);
    void setFixtureName(qxFixture* fixture, const char* name);
    void setJointName(qxJoint* joint, const char* name);
    // The stored name, or "".
    std::string getBodyName(qxBody* body);
    std::string getFixtureName(qxFixture* fixture);
    std::string getJointName(qxJoint* joint);
    // The first object in registry order with exactly that name, or null.
    qxBody* getBodyByName(const std::string& name);
    qxFixture* getFixtureByName(const std::string& name);
    qxJoint* getJointByName(const std::string& name);
    // Appends every object with exactly that name, in registry order; returns the vector's size afterwards.
    int getBodiesByName(const std::string& name, std::vector<qxBody*>& bodies);
    int getFixturesByName(const std::string& name, std::vector<qxFixture*>& fixtures);
    int getJointsByName(const std::string& name, std::vector<qxJoint*>& joints);

    // Position in the "body" / "joint" array of the last document written; 0 when not in it.
    int32 lookupBodyIndex(qxBody* body);
    int32 lookupJointIndex(qxJoint* joint);

    // Receives the messages this serializer would otherwise print on standard output (the reader's notes about
    // the world's switches, and why a file or text could not be written or read), each exactly as it would be
    // printed, newlines included. An empty handler restores printing.
    void setMessageHandler(std::function<void(const std::string& text)> handler);

private:
    // Prints a message, or hands it to the message handler.
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The JSON value of one vertex coordinate.
    Json::Value vertexValue(float value) const;
    // Builds the world from a value already known to be an object.
    qxWorld* buildWorld(const Json::Value& value);
    // Body A and body B of a joint element, when both name bodies read from this document.
    bool readJointBodies(const Json::Value& value, qxBody** bodyA, qxBody** bodyB) const;
    // The joint at a position of the read list, when it is one a gear can couple.
    qxJoint* readGearTarget(const Json::Value& value, const char* key) const;

    bool m_writePlainFloats;
    std::map<qxBody*, int32> m_bodyIndexes;
    std::map<qxJoint*, int32> m_jointIndexes;
    std::vector<qxBody*> m_readBodies;
    std::function<void(const std::string&)> m_messageHandler;
    std::vector<qxJoint*> m_readJoints;
    std::map<qxBody*, std::string> m_bodyNames;
    std::map<qxFixture*, std::string> m_fixtureNames;
    std::map<qxJoint*, std::string> m_jointNames;
};
