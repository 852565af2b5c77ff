#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/qorvath.h"

class Serivo;

// Small worlds the serializer tests write, read and compare.
namespace qxtest
{
// Gravity (0, -10) and the world's default settings.
std::unique_ptr<qxWorld> EmptyWorld();
// One static body from the default body definition, at the origin.
std::unique_ptr<qxWorld> DefaultStaticBodyWorld();
// One body per shape kind: a circle, an edge with both neighbours, an open chain with both neighbours, a polygon.
std::unique_ptr<qxWorld> ShapeWorld();
// The kinds a joint world can hold: the ten joint kinds in order, by their JSON names.
const std::vector<std::string>& JointKinds();
// A ground body, two dynamic bodies and one joint of the kind (a gear gets the two revolute joints it couples).
std::unique_ptr<qxWorld> JointWorld(const std::string& kind);
// Every shape kind and every joint kind, with damping, filters, sensors, bullets and names in `names`.
std::unique_ptr<qxWorld> RichWorld(Serivo* names);

// Whatever the call prints on standard output.
template <typename Call> std::string CapturedOutput(Call call);

// The contents of a file, or "" when it cannot be read.
std::string ReadFileText(const std::string& path);
// A fresh, empty scratch folder for one test.
std::string ScratchFolder(const std::string& name);
} // namespace qxtest

#include <gtest/gtest.h>

template <typename Call> std::string qxtest::CapturedOutput(Call call)
{
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}
