#pragma once

class qxWorld;

// The worlds whose hashes the determinism tests record.
namespace qxtest
{
// A pyramid, a pile of balls in a bin, a hanging chain of links and a bullet: contacts, joints, sleep and time of
// impact.
void BuildStandardWorld(qxWorld* world);

// Every kind of joint, with limits, motors and springs switched on, on fixture-less bodies around one ground.
void BuildJointWorld(qxWorld* world);
} // namespace qxtest
